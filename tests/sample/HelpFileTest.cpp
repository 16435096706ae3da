// norvex2.chm is a compiled help file: the ITSF container that the help
// viewer reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SampleTestSupport.h"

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
