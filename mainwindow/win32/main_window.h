#pragma once
// The Win32 main window: draws what Form1 decides and forwards every event to
// it. One member per message; Form1 never sees an HWND.
#include <windows.h>
// View::MessageBox is a member, not the A/W function macro of <windows.h>.
#undef MessageBox

#include <string>

#include "mainwindow/form1.h"
#include "mainwindow/view.h"

namespace mainwindow::win32 {

class MainWindow final : public View {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  // Creates the window and its controls, hidden; false if that failed.
  bool Create(HINSTANCE instance);
  // Load, show with Text1 focused, start the sweep and the recall poll.
  void Open(int showCommand);
  // The dialog keys (Tab, Enter, Alt+A); true when msg was used up.
  bool TranslateDialogKeys(MSG* msg);

  void SetCaption(const std::string& caption) override;
  std::string GetText(TextBox box) const override;
  void SetText(TextBox box, const std::string& text) override;
  void ShowPicture(Picture picture) override;
  void SetDragCursor(bool crosshair) override;
  void SetTimer1(bool enabled) override;
  void StartAppearanceTimer(int milliseconds) override;
  void MessageBox(const std::string& text, MessageIcon icon) override;
  void SetVisible(bool visible) override;
  // Windows names the window under the cursor wherever it is, so a pick
  // never waits for an activation and the hint never shows.
  void ShowPickHint(bool) override {}

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK Image1Proc(HWND image, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleImage1Message(HWND image, UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT onCreate();
  void onCommand(int id, int notification);
  void onTimer(UINT_PTR id);
  void onClose();
  void onDestroy();
  bool onActivate(WPARAM wParam);
  void onDpiChanged(UINT dpi, const RECT* suggested);
  void onPaintImage1(HWND image);

  void createControls();
  void createTooltips();
  void applyDpi(UINT dpi);
  void loadPictures();
  void freePictures();
  void beginDrag();
  void endDrag();
  HWND textBox(TextBox box) const;

  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  HWND image1_ = nullptr;
  HWND text1_ = nullptr;
  HWND text2_ = nullptr;
  HWND text3_ = nullptr;
  HWND tooltips_ = nullptr;
  HWND focus_ = nullptr;  // where the keyboard focus goes back on activation
  HFONT font_ = nullptr;
  HICON idlePicture_ = nullptr;
  HICON draggingPicture_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HCURSOR crosshair_ = nullptr;
  Picture shown_ = Picture::Idle;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  bool dragCursor_ = false;
  bool dragging_ = false;
  Form1 form_{*this};
};

}  // namespace mainwindow::win32
