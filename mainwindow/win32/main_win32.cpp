// Quillfen for Windows: one window, one thread, a message loop with the
// dialog keys.
#include <windows.h>
#include <commctrl.h>

#include "mainwindow/win32/main_window.h"
#include "recall/recall.h"
#include "rules/rule_store.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // A second start with the same rules file shows the first copy and ends.
  recall::Guard guard;
  if (const auto status = guard.ClaimOrRecall(rules::RuleFileName())) return *status;
  // Themed controls (common controls 6, asked for by the manifest) and the
  // tooltip class must be ready before the window is created.
  InitCommonControls();
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);

  mainwindow::win32::MainWindow window;
  if (!window.Create(instance)) return 1;
  window.Open(showCommand);
  guard.OnRecall([&window] { window.SetVisible(true); });

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.TranslateDialogKeys(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
