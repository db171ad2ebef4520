// quillfen_sweeper [rule-file]
// The rule sweep without the main window: a message-only window whose 500 ms
// timer runs one SweepTick per tick, as the program's Timer2 does. The rule
// file defaults to config.ini beside the exe. Prints "ready" once the timer
// runs; stops when its process is ended.
#include <windows.h>

#include <cstdio>

#include "rules/rule_store.h"
#include "rules/sweep.h"
#include "settings/ini_file.h"
#include "tests/helpers/win32/wide_text.h"

namespace {

constexpr UINT_PTR kSweepTimer = 1;
constexpr UINT kSweepIntervalMs = 500;

LRESULT CALLBACK SweeperProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_TIMER && wParam == kSweepTimer) {
    auto* Settings = reinterpret_cast<settings::cInifile*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (Settings != nullptr) rules::SweepTick(*Settings);
    return 0;
  }
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  settings::cInifile Settings;
  if (argc > 1) {
    rules::OpenRuleStore(Settings, helpers::ToUtf8(argv[1]));
  } else {
    rules::OpenRuleStore(Settings);
  }

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SweeperProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuillfenSweeper";
  ::RegisterClassW(&windowClass);
  // Message-only: no X window and nothing on screen. (Windows leaves it out of
  // FindWindow; Wine does not.)
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, &Settings);
  if (window == nullptr || ::SetTimer(window, kSweepTimer, kSweepIntervalMs, nullptr) == 0) {
    std::fprintf(stderr, "sweeper: no timer window (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::printf("ready %s\n", Settings.Path().c_str());
  std::fflush(stdout);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}
