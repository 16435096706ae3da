// What the control files of ui/ share and nothing outside ui/ needs: the
// window classes and property names, the palette, and the drawing helpers
// (one home for them, used by every owner-drawn control).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ui {

// window property holding the TControl of a window
inline constexpr char kControlProp[] = "CorvanaCtl";
// window property holding a global atom with the control's designer name,
// which the end-to-end tests read from another process
inline constexpr char kNameProp[] = "DesignName";
// our own window classes: panels and pages, and the form
inline constexpr char kContainerClass[] = "TCorvanaPanel";
inline constexpr char kFormClass[] = "TM";
// posted by a form made first page first to itself after its first paint:
// make the remaining windows and run the deferred work
inline constexpr UINT kMsgAfterFirstPaint = WM_APP + 0x1C0;

// the palette
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kGrey = RGB(128, 128, 128);
inline constexpr COLORREF kSilver = RGB(192, 192, 192);
inline constexpr COLORREF kTeal = RGB(91, 187, 175);
inline constexpr COLORREF kTealDark = RGB(62, 150, 139);
inline constexpr COLORREF kTealLight = RGB(226, 244, 241);
inline constexpr COLORREF kLime = RGB(0, 255, 0);
inline constexpr COLORREF kGreen = RGB(0, 128, 0);

HINSTANCE Instance();
// registers kContainerClass and kFormClass once (Containers.cpp)
void RegisterClasses();
// s cut at every delim; always at least one part
std::vector<std::string> Split(const std::string& s, char delim);

// ---- drawing (Drawing.cpp)
void FillSolid(HDC dc, const RECT& r, COLORREF c);
// horizontal gradient from c1 (left) to c2 (right) over r
void HorizontalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2);
// diagonal gradient from c1 in the top-left corner to c2 in the bottom-right
// corner, in `steps` bands of equal colour (steps <= 0: smooth)
void DiagonalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2, int steps);

} // namespace ui
