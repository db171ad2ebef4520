#include "mainwindow/fltk/fltk_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>

#include <cmath>

#include "mainwindow/fltk/widgets.h"
#include "mainwindow/fltk/x11_window.h"

namespace mainwindow::fltk {
namespace {

constexpr double kTimer1Seconds = 0.1;
constexpr double kSweepSeconds = 0.5;
constexpr double kHotkeySeconds = 0.5;
constexpr double kFontPoints = 9.0;  // the system dialog font's size

// The label array Label1(0..2).
constexpr const char* kLabel1[] = {"句柄", "窗口名", "类名"};

}  // namespace

FltkView::FltkView()
    : dpi_(ScreenDpi()),
      fontSize_(static_cast<int>(std::lround(kFontPoints * dpi_ / 72.0))),
      idle_(resources::IdlePicture()),
      dragging_(resources::DraggingPicture()),
      crosshair_(resources::CrosshairCursor().image),
      icon_(resources::ApplicationIcon()) {
  build();
}

FltkView::~FltkView() {
  Fl::remove_timeout(onTimer1, this);
  Fl::remove_timeout(onTimer2, this);
  Fl::remove_timeout(onTimer3, this);
}

void FltkView::build() {
  // The layout is in twips, as on Windows, scaled by the screen's resolution.
  const auto px = [this](int twips) { return static_cast<int>(std::lround(twips * dpi_ / 1440.0)); };
  FL_NORMAL_SIZE = fontSize_;
  Fl_Tooltip::size(fontSize_);
  fl_message_font(FL_HELVETICA, fontSize_);
  fl_message_hotspot(0);  // let the window manager place the box, not under the pointer
  fl_close = "确定";       // the one button of both hints: OK

  window_ = std::make_unique<Fl_Double_Window>(px(4560), px(1770));
  window_->xclass("Quillfen");
  window_->callback(onClose, this);

  image1_ = new PictureBox(px(360), px(360), px(480), px(480));
  image1_->onPress(onImage1Down, this);
  image1_->onRelease(onImage1Up, this);
  for (int i = 0; i < 3; ++i) {
    auto* label = new Fl_Box(px(960), px(255 + 240 * i), px(855), px(255), kLabel1[i]);
    label->labelsize(fontSize_);
  }
  // Tab follows the order of creation: Text1, Command1, Text2, Text3,
  // Command2, Command3, Command4.
  const auto makeText = [&](int top) {
    auto* text = new CentredInput(px(1680), px(top), px(1695), px(270));
    text->textsize(fontSize_);
    return text;
  };
  text1_ = makeText(240);
  command1_ = new DefaultButton(px(1680), px(1200), px(1215), px(495), "添加(&A)");
  command1_->callback(onCommand1, this);
  text2_ = makeText(480);
  text3_ = makeText(720);
  command2_ = new Fl_Button(px(3400), px(480), px(255), px(255), "*");
  command2_->tooltip("通配窗口名");
  command2_->callback(onCommand2, this);
  command3_ = new Fl_Button(px(3400), px(720), px(255), px(255), "*");
  command3_->tooltip("通配窗口类名");
  command3_->callback(onCommand3, this);
  command4_ = new Fl_Button(px(2880), px(1200), px(255), px(495), "↓");
  command4_->tooltip("隐藏窗口");
  command4_->callback(onCommand4, this);
  for (Fl_Button* button : {static_cast<Fl_Button*>(command1_), command2_, command3_, command4_}) {
    button->labelsize(fontSize_);
  }
  window_->end();

  window_->size_range(window_->w(), window_->h(), window_->w(), window_->h());
  if (icon_.image()->w() > 0) window_->icon(icon_.image());
  int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
  Fl::screen_work_area(areaX, areaY, areaW, areaH, 0);
  window_->position(areaX + (areaW - window_->w()) / 2, areaY + (areaH - window_->h()) / 2);
}

void FltkView::Start() {
  form_.Form_Load();
  show();
  text1_->take_focus();
  Fl::add_timeout(kSweepSeconds, onTimer2, this);
  Fl::add_timeout(kHotkeySeconds, onTimer3, this);
}

void FltkView::show() {
  ShowWithOnlyMoveAndClose(*window_);
  hidden_ = false;
}

void FltkView::close() {
  // FLTK calls a window's callback for Escape as well; that is no close attempt.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (form_.Form_Unload() != 0) return;
  ended_ = true;
  Fl::remove_timeout(onTimer1, this);
  Fl::remove_timeout(onTimer2, this);
  Fl::remove_timeout(onTimer3, this);
  window_->hide();
}

// Each timer re-arms before calling Form1, so a handler that runs a modal box
// does not stretch the interval.
void FltkView::onTimer1(void* data) {
  Fl::repeat_timeout(kTimer1Seconds, onTimer1, data);
  self(data)->form_.Timer1_Timer();
}

void FltkView::onTimer2(void* data) {
  Fl::repeat_timeout(kSweepSeconds, onTimer2, data);
  self(data)->form_.Timer2_Timer();
}

void FltkView::onTimer3(void* data) {
  Fl::repeat_timeout(kHotkeySeconds, onTimer3, data);
  self(data)->form_.Timer3_Timer();
}

void FltkView::SetCaption(const std::string& caption) {
  caption_ = caption;
  window_->copy_label(caption_.c_str());
}

CentredInput* FltkView::input(TextBox box) const {
  switch (box) {
    case TextBox::Text1:
      return text1_;
    case TextBox::Text2:
      return text2_;
    case TextBox::Text3:
      return text3_;
  }
  return text1_;
}

std::string FltkView::GetText(TextBox box) const { return input(box)->value(); }

void FltkView::SetText(TextBox box, const std::string& text) {
  CentredInput* target = input(box);
  // A repeated value (every picker tick) would only cost a redraw.
  if (text != target->value()) target->value(text.c_str(), static_cast<int>(text.size()));
}

void FltkView::ShowPicture(Picture picture) {
  image1_->image(picture == Picture::Dragging ? dragging_.image() : idle_.image());
  image1_->redraw();
}

void FltkView::SetDragCursor(bool crosshair) {
  // During the press the pointer is grabbed by this window, so its cursor is
  // the one shown over the whole screen until the release.
  const resources::Cursor& cursor = resources::CrosshairCursor();
  if (crosshair && crosshair_.image()->w() > 0) {
    window_->cursor(crosshair_.image(), cursor.hotX, cursor.hotY);
  } else if (crosshair) {
    window_->cursor(FL_CURSOR_CROSS);
  } else {
    window_->cursor(FL_CURSOR_DEFAULT);
  }
}

void FltkView::SetTimer1(bool enabled) {
  Fl::remove_timeout(onTimer1, this);
  if (enabled) Fl::add_timeout(kTimer1Seconds, onTimer1, this);
}

void FltkView::MessageBox(const std::string& text, MessageIcon icon) {
  fl_message_title(caption_.c_str());
  Fl_Widget* iconBox = fl_message_icon();
  if (icon == MessageIcon::None) iconBox->hide();
  fl_message("%s", text.c_str());
  iconBox->show();
}

void FltkView::SetVisible(bool visible) {
  if (!visible) {
    WithdrawWindow(*window_);
    hidden_ = true;
  } else if (hidden_ || !window_->visible()) {
    show();
  }
}

}  // namespace mainwindow::fltk
