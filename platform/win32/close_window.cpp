#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/handle.h"
#include "platform/win32/own_process.h"

namespace platform {

namespace {

// A WM_CLOSE to the desktop window (#32769) ends Wine's desktop process and
// every window vanishes from view; on Windows the shell window answers it
// with the shut-down dialog. The picker reports the desktop window whenever
// the cursor is over the bare desktop, so such a rule is easy to store.
// The class test also catches the desktop window of another desktop.
bool IsDesktop(HWND hWnd) {
  const WindowHandle handle = win32::FromHwnd(hWnd);
  if (handle == win32::FromHwnd(::GetDesktopWindow())) return true;
  const HWND shell = ::GetShellWindow();
  if (shell != nullptr && handle == win32::FromHwnd(shell)) return true;
  char className[16];
  return ::GetClassNameA(hWnd, className, sizeof className) > 0 &&
         lstrcmpA(className, "#32769") == 0;
}

}  // namespace

std::int32_t PostMessageA(WindowHandle hWnd, std::uint32_t msg, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  // A NULL window makes PostMessage a thread message to ourselves, and
  // HWND_BROADCAST reaches every top-level window: neither is one window.
  if (hWnd == 0 || win32::ToHwnd(hWnd) == HWND_BROADCAST) return 0;
  const HWND target = win32::ToHwnd(hWnd);
  // A rule or a pick that names Quillfen itself would close it at every start.
  if (IsDesktop(target) || win32::OfThisProcess(target)) return 0;
  return ::PostMessageA(target, msg, wParam, lParam) ? 1 : 0;
}

}  // namespace platform
