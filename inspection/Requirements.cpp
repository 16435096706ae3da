// The requirements check: eight rows of the list Sys on Pg2, each with its
// measured value and its verdict.
#include <string>

#include "inspection/Requirements.h"
#include "inspection/THelp.h"
#include "wizard/TM.h"

namespace {
enum { kValueColumn = 1, kStatusColumn = 2 };
} // namespace

void TM::SetRowStatus(bool& flag, int row, const std::string& failText, bool failed) {
    if (failed) {
        Sys->SetCell(row, kStatusColumn, failText);
        flag = true;
    } else {
        Sys->SetCell(row, kStatusColumn, "OK");
    }
}

void TM::CheckSystemRequirements(bool& problems, bool& codecMissing) {
    bool sysProblems = false;
    bool codec = false;

    // 0-2: the current display mode; a figure equal to its bound passes.
    DWORD width = SystemFigures->DisplayMode().Width;
    Sys->SetCell(0, kValueColumn, std::to_string(width));
    SetRowStatus(sysProblems, 0, "MINIMUM 1024", width < 1024);

    DWORD height = SystemFigures->DisplayMode().Height;
    Sys->SetCell(1, kValueColumn, std::to_string(height));
    SetRowStatus(sysProblems, 1, "MINIMUM 768", height < 768);

    DWORD bits = SystemFigures->DisplayMode().BitsPerPixel;
    Sys->SetCell(2, kValueColumn, std::to_string(bits) + "bpp");
    SetRowStatus(sysProblems, 2, "MINIMUM 32bit", bits < 32);

    // 3: the Windows class.
    std::string windows = WindowsClass(SystemFigures->OsVersion());
    Sys->SetCell(3, kValueColumn, windows);
    SetRowStatus(sysProblems, 3, "neek 7/Vista/XP/2k", windows == "other");

    // 4: the commit limit in whole megabytes; 1023 passes.
    uint32_t megabytes = SystemFigures->CommitLimit() / 1048576u;
    Sys->SetCell(4, kValueColumn, std::to_string(megabytes));
    SetRowStatus(sysProblems, 4, "MINIMUM 1024MB", megabytes < 1023);

    // 5: DirectX.
    int32_t major = 0;
    std::string text;
    HelpObj->DirectXText(major, text);
    Sys->SetCell(5, kValueColumn, text);
    SetRowStatus(sysProblems, 5, "MINIMUM 9.0", major < 9);

    // 6: Internet Explorer.
    major = 0;
    text.clear();
    HelpObj->IEVersion(major, text);
    Sys->SetCell(6, kValueColumn, text);
    SetRowStatus(sysProblems, 6, "MINIMUM 6.0", major < 6);

    // 7: the codec pack; its Value column keeps "K-Lite Codec Pack".
    SetRowStatus(codec, 7, "not installed", HelpObj->KLiteInstalled() == 0);

    problems = sysProblems;
    codecMissing = codec;
}
