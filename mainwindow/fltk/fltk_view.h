/*
 * FltkView is the View that Form1 drives and, through form_, the receiver of every FLTK callback.
 * Each static on* callback gets the FltkView as its void* data and forwards to the matching Form1
 * handler, so every registration must pass this. The raw widget pointers borrow from window_,
 * which owns the widgets. Form1 keeps a reference back to this view.
 */
#pragma once
// The main window on FLTK: owns every widget, implements the view Form1
// drives, and forwards clicks, presses, ticks and close attempts to Form1.
#include <memory>
#include <string>

#include "mainwindow/form1.h"
#include "mainwindow/layout.h"
#include "mainwindow/fltk/rgba_picture.h"
#include "mainwindow/view.h"

class Fl_Box;
class Fl_Double_Window;
class Fl_Widget;

namespace mainwindow::fltk {

class CentredInput;
class PictureBox;

class FltkView final : public View {
 public:
  FltkView();
  ~FltkView() override;
  FltkView(const FltkView&) = delete;
  FltkView& operator=(const FltkView&) = delete;

  // Loads Form1, shows the window and starts Timer2 and Timer3.
  void Start();
  // True once Form1 let a close attempt through.
  bool Ended() const { return ended_; }

  void SetCaption(const std::string& caption) override;
  std::string GetText(TextBox box) const override;
  void SetText(TextBox box, const std::string& text) override;
  void ShowPicture(Picture picture) override;
  void SetDragCursor(bool crosshair) override;
  void SetTimer1(bool enabled) override;
  void StartAppearanceTimer(int milliseconds) override;
  void MessageBox(const std::string& text, MessageIcon icon) override;
  void SetVisible(bool visible) override;
  void ShowPickHint(bool shown) override;

 private:
  void build();
  void show();
  void close();
  CentredInput* input(TextBox box) const;
  using ClickHandler = void (*)(Fl_Widget*, void*);
  static ClickHandler clickHandler(Control command);

  // Callbacks carry no typed context: the void* given at registration is turned back into the view
  // here, so any registration that passes something else breaks every forward.
  static FltkView* self(void* data) { return static_cast<FltkView*>(data); }
  static void onCommand1(Fl_Widget*, void* data) { self(data)->form_.Command1_Click(); }
  static void onCommand2(Fl_Widget*, void* data) { self(data)->form_.Command2_Click(); }
  static void onCommand3(Fl_Widget*, void* data) { self(data)->form_.Command3_Click(); }
  static void onCommand4(Fl_Widget*, void* data) { self(data)->form_.Command4_Click(); }
  static void onImage1Down(void* data) { self(data)->form_.Image1_MouseDown(); }
  static void onImage1Up(void* data) { self(data)->form_.Image1_MouseUp(); }
  static void onClose(Fl_Widget*, void* data) { self(data)->close(); }
  static void onTimer1(void* data);
  static void onTimer2(void* data);
  static void onTimer3(void* data);
  static void onAppearanceTimer(void* data) { self(data)->form_.AppearanceTimer_Timer(); }

  double dpi_;
  int fontSize_;
  std::string caption_;
  bool ended_ = false;
  bool hidden_ = false;

  RgbaPicture idle_;
  RgbaPicture dragging_;
  RgbaPicture crosshair_;
  RgbaPicture icon_;

  std::unique_ptr<Fl_Double_Window> window_;  // owns the widgets below
  // Null until build() makes the widgets; after that they stay valid only as long as window_
  // lives.
  PictureBox* image1_ = nullptr;
  CentredInput* text1_ = nullptr;
  CentredInput* text2_ = nullptr;
  CentredInput* text3_ = nullptr;
  Fl_Box* pickHint_ = nullptr;

  // Declared last, form_ is built after every other member and destroyed first, so Form1's
  // destructor still runs while the window and the pictures exist.
  Form1 form_{*this};
};

}  // namespace mainwindow::fltk
