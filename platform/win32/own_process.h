#pragma once
// Which windows belong to this process: Quillfen never asks itself to close.
#include <windows.h>

namespace platform::win32 {

inline bool OfThisProcess(HWND hWnd) {
  DWORD process = 0;
  return ::GetWindowThreadProcessId(hWnd, &process) != 0 && process == ::GetCurrentProcessId();
}

}  // namespace platform::win32
