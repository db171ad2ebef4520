#pragma once
// The few widgets FLTK lacks for this window: a text box that centres its
// text, a button that Enter presses from anywhere in the window, and a
// picture box that reports press and release with the mouse captured.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

namespace mainwindow::fltk {

// Fl_Input only aligns left. While the text fits, it is drawn and hit-tested
// shifted right by half the free room; a longer text scrolls as usual.
class CentredInput : public Fl_Input {
 public:
  CentredInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  int centringOffset() const;
};

// The default button. Inputs pass Enter on as a shortcut, so handling it here
// covers every text box; the '&' of the label still gives Alt+letter.
class DefaultButton : public Fl_Button {
 public:
  DefaultButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}
  int handle(int event) override;
};

// Image1. FLTK sends drag and release to the widget that took the press,
// wherever the pointer goes: that is the capture the picker needs.
class PictureBox : public Fl_Box {
 public:
  using Handler = void (*)(void* data);
  PictureBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  void onPress(Handler handler, void* data) {
    press_ = handler;
    pressData_ = data;
  }
  void onRelease(Handler handler, void* data) {
    release_ = handler;
    releaseData_ = data;
  }
  int handle(int event) override;

 private:
  Handler press_ = nullptr;
  Handler release_ = nullptr;
  void* pressData_ = nullptr;
  void* releaseData_ = nullptr;
  bool held_ = false;
};

}  // namespace mainwindow::fltk
