// Stable window IDs of the wizard's controls, one per designer name. Every
// control window carries its ID (GetDlgCtrlID) and, as a second way in, the
// window property "DesignName" holding a global atom of its name
// (GetPropA + GlobalGetAtomNameA), so a program in another process can find a
// control by the name it has in the form description.
//
// A column list box is a LISTBOX window with this ID; its header (when it has
// one) is a SysHeader32 sibling with the ID + kHeaderIdOffset.
//
// Plain C++ with no Windows headers, so automation tools can include it.
#pragma once
#include <cstring>

namespace ui {

struct ControlIdEntry {
    const char* name;
    int id;
};

constexpr int kHeaderIdOffset = 1000;

// The IDs never change once given out; new controls get new numbers.
constexpr ControlIdEntry kControlIds[] = {
    // frame
    {"LMDPanelFill2", 101}, {"Label1", 102}, {"Shape2", 103}, {"Image1", 104},
    {"PL", 105}, {"LMDPanelFill1", 106}, {"Shape1", 107}, {"LMDSpeedButton5", 108},
    {"Btn2", 109}, {"Btn1", 110},
    // pages
    {"Pg0", 200}, {"Pg1", 201}, {"Pg2", 202}, {"Pg3", 203}, {"Pg4", 204}, {"Pg5", 205},
    {"Pg6", 206}, {"Pg7", 207}, {"Pg10", 210}, {"Pg11", 211}, {"Pg30", 230},
    // Pg0
    {"Label2", 300}, {"LMDMemo1", 301},
    // Pg1
    {"Label9", 310},
    // Pg2
    {"Label7", 320}, {"Label3", 321}, {"Version", 322}, {"Label4", 323}, {"Label6", 324},
    {"Label24", 325}, {"Shape3", 326}, {"Label8", 327}, {"Sys", 328},
    // Pg3
    {"Label10", 330},
    // Pg4 and the download frame placed on it. The frame's P, T3 and Info2
    // share their names, and so their IDs, with Pg6's controls: look them up
    // below DownloadFrame.
    {"Pg4Panel", 340}, {"DownloadFrame", 341}, {"Title", 342}, {"Title2", 343}, {"T2", 344},
    {"Info3", 345}, {"Btn", 346},
    // Pg5
    {"Label11", 350}, {"Shape4", 351}, {"Label12", 352}, {"D1", 353}, {"Label14", 354},
    {"D2", 355}, {"Label16", 356}, {"D3", 357},
    // Pg6
    {"Label13", 360}, {"T3", 361}, {"Info1", 362}, {"P", 363}, {"Info2", 364},
    {"P2", 365}, {"P2Info", 366}, {"P2Info2", 367},
    // Pg7
    {"Label15", 370},
    // Pg10
    {"Label5", 380}, {"Shape5", 381}, {"Label17", 382},
    // Pg11
    {"Label19", 390}, {"RInfo", 391}, {"R", 392}, {"RL", 393},
    // Pg30
    {"Label27", 400}, {"Shape8", 401}, {"RList", 402}, {"LMDSpeedButton9", 403},
    {"Label26", 404},
};

// The ID of a designer name, 0 when the name is unknown.
inline int ControlIdByName(const char* name) {
    for (const auto& e : kControlIds)
        if (std::strcmp(e.name, name) == 0)
            return e.id;
    return 0;
}

// The designer name of an ID, null when the ID is unknown.
inline const char* ControlNameById(int id) {
    for (const auto& e : kControlIds)
        if (e.id == id)
            return e.name;
    return nullptr;
}

} // namespace ui
