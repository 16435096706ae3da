// A question with the buttons Yes and No that Escape and the close box
// answer with No.
//
// The standard message box with MB_YESNO cannot do that on Windows: it has
// no Cancel button, so it ignores Escape and shows its close box disabled.
// This is a small modal dialog of our own that looks like it (the caption,
// the system's question icon, the text, Yes and No centred below) and is a
// standard dialog ("#32770") with Static and Button children, as the message
// box is.
#pragma once
#include <windows.h>

#include <string>

namespace ui {

// Shows the question, owned by owner (may be null), and waits for the
// answer: IDYES or IDNO. Escape and the close box answer IDNO; Enter
// answers the default button (Yes when yesIsDefault, else No). A text's
// "\n" breaks the line. When no dialog can be made, the standard message
// box asks instead.
int AskYesNo(HWND owner, const std::string& text, const std::string& caption,
             bool yesIsDefault = true);

} // namespace ui
