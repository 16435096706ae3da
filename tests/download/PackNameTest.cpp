// The installer name from the network: only plain, harmless ".exe" names.
#include <gtest/gtest.h>

#include "download/PackName.h"

namespace {

// One row of the table: a label that names the row in a failure, the installer name given to
// CheckPackName, and the verdict it must return.
struct NameCase {
    const char* label;
    const char* name;
    dl::TPackNameCheck expected;
};

// Where a name breaks several rules, the rows fix which verdict wins: "..\\pack.exe" starts with a
// dot but must give pnBadCharacter, and ".exe" must give pnDotOrSpaceEnd. "NUL.txt.exe" is a
// device name although more text follows its first dot, while "com10.exe" must pass. A '~'
// ("SETUP~1.EXE") counts as a bad character.
const NameCase kNames[] = {
    {"PlainName", "klcodec.exe", dl::pnOk},
    {"MixedCaseWithSpacesAndDashes", "K-Lite Codec Pack_1.2 (basic).EXE", dl::pnOk},
    {"Empty", "", dl::pnEmpty},
    {"TooLong", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.exe",
     dl::pnTooLong},
    {"BackslashFolder", "sub\\pack.exe", dl::pnBadCharacter},
    {"SlashFolder", "sub/pack.exe", dl::pnBadCharacter},
    {"ParentFolder", "..\\pack.exe", dl::pnBadCharacter},
    {"Drive", "C:pack.exe", dl::pnBadCharacter},
    {"Stream", "pack.exe:evil", dl::pnBadCharacter},
    {"ShortNameAlias", "SETUP~1.EXE", dl::pnBadCharacter},
    {"Wildcard", "*.exe", dl::pnBadCharacter},
    {"Quote", "a\".exe", dl::pnBadCharacter},
    {"ControlCharacter", "a\tb.exe", dl::pnBadCharacter},
    {"NonAscii", "pack\xE9.exe", dl::pnBadCharacter},
    {"Dot", ".", dl::pnDotOrSpaceEnd},
    {"DotDot", "..", dl::pnDotOrSpaceEnd},
    {"TrailingDot", "setup.exe.", dl::pnDotOrSpaceEnd},
    {"TrailingSpace", "setup.exe ", dl::pnDotOrSpaceEnd},
    {"LeadingDot", ".pack.exe", dl::pnDotOrSpaceEnd},
    {"SetupExe", "SETUP.EXE", dl::pnSetupFile},
    {"UnzDll", "unzdll.dll", dl::pnSetupFile},
    {"Archive", "qptinst.ilb", dl::pnSetupFile},
    {"InfoFile", "Download.tmp", dl::pnSetupFile},
    {"NotAProgram", "pack.msi", dl::pnNotExe},
    {"OnlyExtension", ".exe", dl::pnDotOrSpaceEnd},
    {"Device", "con.exe", dl::pnDeviceName},
    {"DeviceWithTwoExtensions", "NUL.txt.exe", dl::pnDeviceName},
    {"PortDevice", "com1.exe", dl::pnDeviceName},
    {"PrinterDevice", "LPT9.exe", dl::pnDeviceName},
    {"NotADevice", "com10.exe", dl::pnOk},
};

// one program start for the whole table (each case is cheap)
TEST(PackName, EachNameOfTheTable) {
    for (const NameCase& c : kNames) {
        // SCOPED_TRACE adds the label to any failure raised in this pass, so a failing row is
        // named although every row runs in one test; the streamed name shows the exact input.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(dl::CheckPackName(c.name), c.expected) << c.name;
    }
}

} // namespace
