// The sample's files as built: every archive entry is there under its
// installed name, every kind is used, and norvex2.chm is a compiled help
// file that the system's own reader opens.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <wrl/client.h>

#include <set>
#include <string>

#include "SampleTestSupport.h"
#include "sample/SampleEntries.h"

using namespace sampletest;

TEST(SampleHelpFile, IsAnItsfContainer) {
    const std::string chm = ReadAll(FilesDir() + "norvex2.chm");
    ASSERT_GE(chm.size(), 0x60u);
    EXPECT_EQ(chm.substr(0, 4), "ITSF");
    EXPECT_EQ(chm[4], 3) << "version";
    EXPECT_EQ(static_cast<unsigned char>(chm[8]), 0x60u) << "header length";
    // the directory lists our pages
    EXPECT_NE(chm.find("ITSP"), std::string::npos);
    for (const char* page : {"/index.html", "/projects.html", "/components.html"})
        EXPECT_NE(chm.find(page), std::string::npos) << page;
}

TEST(SampleFiles, EveryEntryIsBuiltAndEveryKindIsUsed) {
    std::set<unsigned> kinds;
    for (const auto& e : sample::kSampleEntries) {
        const std::string name = std::string(e.StoredName).substr(4);
        EXPECT_TRUE(Exists(FilesDir() + name)) << name;
        EXPECT_LE(std::string(e.StoredName).size(), 23u) << e.StoredName;
        kinds.insert(e.Kind);
    }
    EXPECT_EQ(kinds, (std::set<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The system's own reader of compiled help files (the "@MSITStore:"
// moniker of itss.dll, which the help viewer uses) gives back our page word
// for word.
TEST(SampleHelpFile, TheSystemReaderGivesBackOurPage) {
    // CLSID_MSITStore
    const CLSID kMsItStore = {0x9d148290, 0xb9c8, 0x11d0, {0xa4, 0xcc, 0x00, 0x00, 0xf8, 0x01, 0x49, 0xf6}};
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    std::string page;
    {
        const std::string name = "@MSITStore:" + FilesDir() + "norvex2.chm::/index.html";
        std::wstring wide(name.begin(), name.end());
        Microsoft::WRL::ComPtr<IParseDisplayName> parser;
        ASSERT_EQ(CoCreateInstance(kMsItStore, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&parser)), S_OK);
        Microsoft::WRL::ComPtr<IBindCtx> ctx;
        ASSERT_EQ(CreateBindCtx(0, &ctx), S_OK);
        Microsoft::WRL::ComPtr<IMoniker> moniker;
        ULONG eaten = 0;
        ASSERT_EQ(parser->ParseDisplayName(ctx.Get(), &wide[0], &eaten, &moniker), S_OK);
        Microsoft::WRL::ComPtr<IStream> stream;
        HRESULT hr = moniker->BindToStorage(ctx.Get(), nullptr, IID_PPV_ARGS(&stream));
        ASSERT_EQ(hr, S_OK) << std::hex << hr;
        char buffer[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &got)) && got > 0)
            page.append(buffer, got);
    }
    CoUninitialize();
    EXPECT_EQ(page, ReadAll(PagesDir() + "index.html"));
}
