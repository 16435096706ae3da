// Norvex2.exe: the sample application that the setup wizard installs in
// place of the real Corvana II. It only opens a window that says what it is.
#include <windows.h>

namespace {
const char kText[] =
    "Corvana II sample application.\r\n\r\n"
    "This small program stands in for Corvana II so that the setup\r\n"
    "wizard has something to install, update, repair and remove.";

// Paints kText inside the client area, word-wrapped, and ends the message loop when the window is
// destroyed; every other message goes to DefWindowProcA.
LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // Negative amounts shrink the rectangle, leaving a 16-pixel margin on each side for the
        // text.
        InflateRect(&r, -16, -16);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // A count of -1 makes DrawTextA measure the null-terminated string itself.
        DrawTextA(dc, kText, -1, &r, DT_LEFT | DT_TOP | DT_WORDBREAK);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DESTROY:
        // WM_QUIT makes GetMessageA return 0, which ends the loop in WinMain.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}
} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "Norvex2Sample";
    if (!RegisterClassA(&wc)) return 1;
    HWND main = CreateWindowExA(0, wc.lpszClassName, "Corvana II (sample)",
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 180,
                                nullptr, nullptr, inst, nullptr);
    if (!main) return 1;
    ShowWindow(main, show);
    UpdateWindow(main);
    MSG m;
    // GetMessageA returns -1 on an error, so the > 0 test stops the loop on an error as well as on
    // WM_QUIT.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
