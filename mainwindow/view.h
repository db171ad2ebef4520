#pragma once
// What Form1 needs of a window toolkit. Each front end (Win32, FLTK) implements
// it and forwards its events to Form1; tests use a fake.
#include <string>

namespace mainwindow {

enum class TextBox { Text1, Text2, Text3 };
enum class Picture { Idle, Dragging };
enum class MessageIcon { None, Information };

class View {
 public:
  virtual ~View() = default;

  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string GetText(TextBox box) const = 0;
  virtual void SetText(TextBox box, const std::string& text) = 0;
  virtual void ShowPicture(Picture picture) = 0;  // what Image1 shows
  virtual void SetDragCursor(bool crosshair) = 0;  // pointer over Image1 while dragging
  virtual void SetTimer1(bool enabled) = 0;       // the picker's 100 ms timer
  // One shot: Form1::AppearanceTimer_Timer runs once, `milliseconds` from now.
  // Starting it again while it runs starts it over.
  virtual void StartAppearanceTimer(int milliseconds) = 0;
  // A modal box with an OK button, titled with the application title.
  virtual void MessageBox(const std::string& text, MessageIcon icon) = 0;
  virtual void SetVisible(bool visible) = 0;
  // The line that asks the user to activate the window to pick, shown while
  // a pick waits for an activation (native Wayland windows under wlroots'
  // protocol). A desktop that always names the window under the cursor
  // (Win32) never shows it.
  virtual void ShowPickHint(bool shown) = 0;
};

}  // namespace mainwindow
