// quillfen_sweeper [--appearance | --appearance-only] [rule-file]
// The program's sweeps without its window: Form1 on a view that shows
// nothing, driven by a message-only window. By default one sweep every
// 500 ms, as Timer2 does; --appearance adds the extra sweep when a top-level
// window appears or changes its title, --appearance-only runs that one alone.
// The rule file defaults to config.ini beside the exe. Prints "ready" once
// running; stops when its process is ended.
#include <windows.h>

#include <cstdio>
#include <string>

#include "mainwindow/form1.h"
#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "tests/helpers/sweeper_view.h"
#include "tests/helpers/win32/wide_text.h"

namespace {

constexpr UINT_PTR kSweepTimer = 1;
constexpr UINT_PTR kAppearanceTimer = 2;
constexpr UINT kSweepIntervalMs = 500;

LRESULT CALLBACK SweeperProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_TIMER) {
    auto* form = reinterpret_cast<mainwindow::Form1*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (form == nullptr) return 0;
    if (wParam == kSweepTimer) {
      form->Timer2_Timer();
    } else if (wParam == kAppearanceTimer) {
      ::KillTimer(hWnd, kAppearanceTimer);  // one shot
      form->AppearanceTimer_Timer();
    }
    return 0;
  }
  return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  helpers::SweepModes modes;
  std::string ruleFile = rules::RuleFileName();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = helpers::ToUtf8(argv[i]);
    if (!helpers::ParseSweepMode(arg, &modes)) ruleFile = arg;
  }

  helpers::SweeperView view;
  mainwindow::Form1 form(view);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SweeperProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuillfenSweeper";
  ::RegisterClassW(&windowClass);
  // Message-only: no X window and nothing on screen. (Windows leaves it out of
  // FindWindow; Wine does not.)
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, &form);
  if (window == nullptr ||
      (modes.tick && ::SetTimer(window, kSweepTimer, kSweepIntervalMs, nullptr) == 0)) {
    std::fprintf(stderr, "sweeper: no timer window (error %lu)\n", ::GetLastError());
    return 1;
  }
  view.startAppearanceTimer = [window](int milliseconds) {
    ::SetTimer(window, kAppearanceTimer, static_cast<UINT>(milliseconds), nullptr);
  };
  form.Form_Load(ruleFile);
  if (!modes.appearance) platform::WatchTopLevelChanges(nullptr, nullptr);
  std::printf("ready %s\n", form.Settings.Path().c_str());
  std::fflush(stdout);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}
