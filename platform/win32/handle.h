#pragma once
// HWND <-> WindowHandle. Window handles are 32-bit significant on 64-bit
// Windows (and under Wine), so the sign-extending conversions are lossless.
#include <windows.h>

#include "platform/desktop.h"

namespace platform::win32 {

inline HWND ToHwnd(WindowHandle hWnd) { return static_cast<HWND>(LongToHandle(hWnd)); }

inline WindowHandle FromHwnd(HWND hWnd) { return HandleToLong(hWnd); }

}  // namespace platform::win32
