// The wizard form, control by control: kind, designer name, parent, place
// (left, top, width, height; a label with width or height 0 takes the size of
// its text), caption, looks, font height, colour, extra.
#include "wizard/FormDescription.h"

namespace wizard {

namespace {

using ui::Kind;
// Rows with kNone in the colour column leave the colour to ui's default. The other constants are
// fixed RGB colours used by the rows below.
constexpr COLORREF kNone = ui::kDefaultColor;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The title band takes kTitleBand, and the one-pixel shape on the band's last row (y 39) takes the
// darker kTitleLine.
constexpr COLORREF kTitleBand = RGB(91, 187, 175);
constexpr COLORREF kTitleLine = RGB(62, 150, 139);
// kSilver fills the bottom button band and the one-pixel rules on the pages. kGrey is the
// one-pixel line along the top of the button band.
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Short aliases of ui's look flags keep the rows readable. A row's looks column ORs them, for
// example Grey | Right for the field names on Pg2, or Right | Fixed | Hidden for P2Info2.
constexpr unsigned Grey = ui::lkGrey, Bold = ui::lkBold, Right = ui::lkAlignRight,
                   Hidden = ui::lkHidden, Top = ui::lkAlignTop, Bottom = ui::lkAlignBottom,
                   Client = ui::lkAlignClient, NoHeader = ui::lkNoHeader,
                   Grid = ui::lkGridLines, ShowCaption = ui::lkShowCaption,
                   Gradient = ui::lkGradient, SelWhiteRed = ui::lkSelWhiteRed,
                   Fixed = ui::lkFixedSize;

// Each row names its parent by the designer name of a row above it, null only for the root panel
// M, so a parent always comes before its children. The 565x316 root has a 40-pixel title band and
// a 40-pixel button band from y 276 (276 + 40 = 316). The 417x225 page list at 144,48 ends at y
// 273, between them. Every page fills the list with Client, and all but Pg0 start Hidden. Page
// content keeps 8-pixel margins: 401 = 417 - 2 * 8.
const ui::ControlDesc kForm[] = {
    // kind, name, parent, left, top, width, height, text, looks, font height, colour, extra
    {Kind::Panel, "M", nullptr, 0, 0, 565, 316, "Corvana II", 0, 11, kWhite, nullptr},

    // ---- frame: title band, picture, page list, button band
    {Kind::Panel, "LMDPanelFill2", "M", 0, 0, 565, 40, "", Top, 0, kTitleBand, nullptr},
    {Kind::Label, "Label1", "LMDPanelFill2", 110, 13, 0, 0, "The Corvana II Setup Wizard.", Bold,
     16, kWhite, nullptr},
    {Kind::Shape, "Shape2", "LMDPanelFill2", 0, 39, 565, 1, "", 0, 0, kTitleLine, nullptr},
    {Kind::Image, "Image1", "M", 0, 88, 128, 128, "", 0, 0, kNone, "PRODUCT"},
    {Kind::PageList, "PL", "M", 144, 48, 417, 225, "", 0, 0, kWhite, nullptr},
    {Kind::Panel, "LMDPanelFill1", "M", 0, 276, 565, 40, "", Bottom | Gradient, 0, kSilver,
     nullptr},
    {Kind::Shape, "Shape1", "LMDPanelFill1", 0, 0, 565, 1, "", 0, 0, kGrey, nullptr},
    {Kind::FlatButton, "LMDSpeedButton5", "LMDPanelFill1", 16, 10, 73, 22, "Home www", 0, 0,
     kNone, nullptr},
    {Kind::FlatButton, "Btn2", "LMDPanelFill1", 144, 8, 97, 22, "Cancel / Exit", 0, 0, kNone,
     nullptr},
    {Kind::FlatButton, "Btn1", "LMDPanelFill1", 440, 8, 97, 22, "Agree", 0, 0, kNone, nullptr},

    // ---- Pg0: licence agreement
    {Kind::Page, "Pg0", "PL", 0, 0, 417, 225, "", Client, 0, kWhite, nullptr},
    {Kind::Label, "Label2", "Pg0", 8, 4, 0, 0, "License agreement", Bold, 13, kNone, nullptr},
    {Kind::Memo, "LMDMemo1", "Pg0", 8, 24, 401, 193, "res:LICENCE", 0, 0, kNone, nullptr},

    // ---- Pg1: checks running
    {Kind::Page, "Pg1", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label9", "Pg1", 8, 100, 0, 0, "Checking system configuration ...", 0, 13,
     kNone, nullptr},

    // ---- Pg2: archive and system
    {Kind::Page, "Pg2", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label7", "Pg2", 8, 4, 0, 0, "Corvana II", Bold, 13, kNone, nullptr},
    {Kind::Label, "Label3", "Pg2", 200, 4, 60, 0, "Version:", Grey | Right, 0, kNone, nullptr},
    {Kind::Label, "Version", "Pg2", 264, 4, 145, 0, "--", Fixed, 0, kNone, nullptr},
    {Kind::Label, "Label4", "Pg2", 200, 18, 60, 0, "Date:", Grey | Right, 0, kNone, nullptr},
    {Kind::Label, "Label6", "Pg2", 264, 18, 145, 0, "--", Fixed, 0, kNone, nullptr},
    {Kind::Label, "Label24", "Pg2", 8, 26, 0, 0, "Detected installed version: ", Hidden, 0, kNone,
     nullptr},
    {Kind::Shape, "Shape3", "Pg2", 8, 42, 401, 1, "", 0, 0, kSilver, nullptr},
    {Kind::Label, "Label8", "Pg2", 8, 47, 0, 0, "Requried system properties", Bold, 0, kNone,
     nullptr},
    {Kind::ColumnListBox, "Sys", "Pg2", 8, 64, 401, 147,
     "screen width\nscreen height\nscreen colors\nWindows system\nMemory\ndirectX version\n"
     "IE version\nCodecs pack;K-Lite Codec Pack",
     Grid, 0, kNone, "Item:100,Value:150:c,Status:150:c"},

    // ---- Pg3: system problems
    {Kind::Page, "Pg3", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label10", "Pg3", 8, 8, 0, 0,
     "Installer detect some system problems.\r\n\r\nThe Corvana II may not work propertly\r\n"
     "with current system configuration.\r\nYou can continue and fix that later.",
     0, 0, kNone, nullptr},

    // ---- Pg4: host of the download frame
    {Kind::Page, "Pg4", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Panel, "Pg4Panel", "Pg4", 8, 8, 401, 209, "", 0, 0, kWhite, nullptr},

    // ---- Pg5: ready to install
    {Kind::Page, "Pg5", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label11", "Pg5", 8, 4, 0, 0, "Setup is ready for installation.", Bold, 13,
     kNone, nullptr},
    {Kind::Shape, "Shape4", "Pg5", 8, 24, 401, 1, "", 0, 0, kSilver, nullptr},
    {Kind::Label, "Label12", "Pg5", 8, 36, 0, 0, "Application directory:", Grey, 0, kNone,
     nullptr},
    {Kind::Label, "D1", "Pg5", 16, 50, 393, 0, "", Fixed, 0, kNone, nullptr},
    {Kind::Label, "Label14", "Pg5", 8, 76, 0, 0, "Documents and data directory", Grey, 0, kNone,
     nullptr},
    {Kind::Label, "D2", "Pg5", 16, 90, 393, 0, "", Fixed, 0, kNone, nullptr},
    {Kind::Label, "Label16", "Pg5", 8, 116, 0, 0, "Application data directory:", Grey, 0, kNone,
     nullptr},
    {Kind::Label, "D3", "Pg5", 16, 130, 393, 0, "", Fixed, 0, kNone, nullptr},

    // ---- Pg6: copying
    {Kind::Page, "Pg6", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label13", "Pg6", 8, 4, 0, 0, "Coping files. Please wait ...", Bold, 13, kNone,
     nullptr},
    {Kind::Label, "T3", "Pg6", 8, 36, 0, 0, "File:", Grey, 0, kNone, nullptr},
    {Kind::Label, "Info1", "Pg6", 40, 36, 369, 0, "--", Fixed, 0, kNone, nullptr},
    {Kind::ProgressFill, "P", "Pg6", 8, 54, 399, 18, "", 0, 0, kNone, nullptr},
    {Kind::Label, "Info2", "Pg6", 8, 76, 399, 0, "--", Right | Fixed, 0, kNone, nullptr},
    {Kind::Label, "P2Info", "Pg6", 8, 110, 0, 0, "audio visualizations...", Grey | Hidden, 0,
     kNone, nullptr},
    {Kind::ProgressFill, "P2", "Pg6", 8, 126, 399, 18, "---", Hidden | ShowCaption, 0, kNone,
     "max=200"},
    {Kind::Label, "P2Info2", "Pg6", 8, 148, 399, 0, "--", Right | Fixed | Hidden, 0, kNone,
     nullptr},

    // ---- Pg7: finished
    {Kind::Page, "Pg7", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label15", "Pg7", 8, 8, 0, 0,
     "Setup has finished installing Corvana II\r\non your computer.\r\n\r\nThank You!", 0, 0,
     kNone, nullptr},

    // ---- Pg10: ready to uninstall
    {Kind::Page, "Pg10", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label5", "Pg10", 8, 4, 0, 0, "Uninstall the Corvana II", Bold, 13, kNone,
     nullptr},
    {Kind::Shape, "Shape5", "Pg10", 8, 24, 401, 1, "", 0, 0, kSilver, nullptr},
    {Kind::Label, "Label17", "Pg10", 8, 36, 0, 0,
     "Setup is ready for uninstall Corvana and own components\r\nfrom your computer.\r\n\r\n"
     "To remove application click 'Uninstall' button.",
     0, 0, kNone, nullptr},

    // ---- Pg11: removing
    {Kind::Page, "Pg11", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label19", "Pg11", 8, 6, 0, 0, "Removing:", Grey, 0, kNone, nullptr},
    {Kind::Label, "RInfo", "Pg11", 62, 6, 347, 0, "--", Fixed, 0, kNone, nullptr},
    {Kind::ProgressFill, "R", "Pg11", 8, 24, 401, 18, "", 0, 0, kNone, nullptr},
    {Kind::ColumnListBox, "RL", "Pg11", 8, 50, 401, 167, "", NoHeader | SelWhiteRed, 0, kNone,
     ":350"},

    // ---- Pg30: repair
    {Kind::Page, "Pg30", "PL", 0, 0, 417, 225, "", Client | Hidden, 0, kWhite, nullptr},
    {Kind::Label, "Label27", "Pg30", 8, 4, 0, 0, "Repair the Corvana II", Bold, 13, kNone,
     nullptr},
    {Kind::Shape, "Shape8", "Pg30", 8, 24, 401, 1, "", 0, 0, kSilver, nullptr},
    {Kind::ColumnListBox, "RList", "Pg30", 8, 50, 401, 138, "", NoHeader, 0, kNone,
     "[|]event:300,result:50"},
    {Kind::FlatButton, "LMDSpeedButton9", "Pg30", 8, 196, 97, 22, "Repair!", 0, 0, kNone,
     nullptr},
    {Kind::Label, "Label26", "Pg30", 8, 32, 0, 0,
     "Click Repair button to set valid properties for installed files.", 0, 0, kNone, nullptr},
};

} // namespace

// Hands out the whole table: count receives its number of rows, and the pointer refers to a static
// array that stays valid for the program's lifetime.
const ui::ControlDesc* FormDescription(size_t& count) {
    // The count comes from the array's own size, so adding or removing a row needs no other
    // change.
    count = sizeof(kForm) / sizeof(kForm[0]);
    return kForm;
}

} // namespace wizard
