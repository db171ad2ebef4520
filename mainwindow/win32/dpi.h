#pragma once
// Per-monitor DPI, with the functions that older systems lack looked up at run
// time (a static import would keep the exe from starting there).
#include <windows.h>

namespace mainwindow::win32 {

UINT WindowDpi(HWND window);
// pixels = twips * dpi / 1440
int TwipsToPixels(int twips, UINT dpi);
// The outer rectangle of a window whose client area is clientWidth x
// clientHeight pixels, at this DPI.
RECT OuterRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);
// The system's message font, sized for this DPI. The caller deletes it.
HFONT CreateMessageFont(UINT dpi);

}  // namespace mainwindow::win32
