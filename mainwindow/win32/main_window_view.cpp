// MainWindow as Form1's view: texts, pictures, cursor, timer, boxes, showing.
#include "mainwindow/win32/main_window.h"

#include "mainwindow/layout.h"
#include "mainwindow/win32/control_ids.h"
#include "mainwindow/win32/text_convert.h"

namespace mainwindow::win32 {

void MainWindow::SetCaption(const std::string& caption) {
  SetWindowTextW(window_, Widen(caption).c_str());
}

// The handles are set by createControls; before that every case yields null.
HWND MainWindow::textBox(TextBox box) const {
  switch (box) {
    case TextBox::Text1: return text1_;
    case TextBox::Text2: return text2_;
    case TextBox::Text3: return text3_;
  }
  return nullptr;
}

std::string MainWindow::GetText(TextBox box) const {
  HWND control = textBox(box);
  // Room for the length plus the terminator. The resize keeps only the count actually copied,
  // which may be shorter if the text changed in between.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void MainWindow::SetText(TextBox box, const std::string& text) {
  SetWindowTextW(textBox(box), Widen(text).c_str());
}

void MainWindow::ShowPicture(Picture picture) {
  shown_ = picture;
  // shown_ is kept even before Image1 exists, so applyDpi and later paints use it. FALSE skips
  // erasing because onPaintImage1 fills the whole area itself.
  if (image1_ != nullptr) InvalidateRect(image1_, nullptr, FALSE);
}

void MainWindow::SetDragCursor(bool crosshair) {
  dragCursor_ = crosshair;
  // While Image1 holds the mouse no WM_SETCURSOR comes: set it now.
  SetCursor(crosshair ? crosshair_ : LoadCursorW(nullptr, IDC_ARROW));
}

void MainWindow::SetTimer1(bool enabled) {
  if (enabled) {
    // SetTimer with an id already running on this window replaces that timer, so enabling twice
    // still leaves one timer.
    SetTimer(window_, kTimer1, kTimer1Milliseconds, nullptr);
  } else {
    KillTimer(window_, kTimer1);
  }
}

void MainWindow::StartAppearanceTimer(int milliseconds) {
  // Reusing the id restarts the countdown, which gives View's start-over rule; onTimer kills it on
  // its first tick.
  SetTimer(window_, kAppearanceTimer, static_cast<UINT>(milliseconds), nullptr);
}

void MainWindow::MessageBox(const std::string& text, MessageIcon icon) {
  // The box is owned by the main window and titled with ApplicationTitle().
  const UINT style = MB_OK | (icon == MessageIcon::Information ? MB_ICONINFORMATION : 0);
  ::MessageBoxW(window_, Widen(text).c_str(), Widen(ApplicationTitle()).c_str(), style);
}

void MainWindow::SetVisible(bool visible) {
  ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

}  // namespace mainwindow::win32
