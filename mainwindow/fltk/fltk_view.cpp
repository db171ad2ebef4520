/*
 * Builds and runs the main window in FLTK. The constructor derives pixel and font sizes from the
 * screen resolution and creates the controls from the shared layout table. Start loads the form,
 * shows the window and arms timers 2 and 3. Clicks, picture presses and timer ticks arrive as
 * static callbacks that get the view back from their data pointer and forward to form_'s handlers.
 * The form calls back through SetText, ShowPicture, SetDragCursor, SetTimer1 and the like. close
 * asks the form first and, once it agrees, removes the view's four timeouts and hides the window.
 */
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
#include "mainwindow/layout.h"

namespace mainwindow::fltk {
namespace {

// FLTK timeouts take seconds as a double, so 500 ms becomes 0.5.
constexpr double kTimer1Seconds = kTimer1Milliseconds / 1000.0;
constexpr double kTimer2Seconds = kTimer2Milliseconds / 1000.0;
constexpr double kTimer3Seconds = kTimer3Milliseconds / 1000.0;
constexpr double kFontPoints = 9.0;  // the system dialog font's size

}  // namespace

// The font size is computed from dpi_, so dpi_ must be initialised first; 9 points at 96 dpi gives
// 9 × 96 / 72 = 12 pixels.
FltkView::FltkView()
    : dpi_(ScreenDpi()),
      fontSize_(static_cast<int>(std::lround(kFontPoints * dpi_ / 72.0))),
      idle_(resources::IdlePicture()),
      dragging_(resources::DraggingPicture()),
      crosshair_(resources::CrosshairCursor().image),
      icon_(resources::ApplicationIcon()) {
  // build runs after the initialisers because it uses the sizes and the loaded pictures.
  build();
}

// The timeouts carry this pointer, so they must be removed before the view is gone.
FltkView::~FltkView() {
  Fl::remove_timeout(onTimer1, this);
  Fl::remove_timeout(onTimer2, this);
  Fl::remove_timeout(onTimer3, this);
  Fl::remove_timeout(onAppearanceTimer, this);
}

// Controls other than the four commands get no handler.
FltkView::ClickHandler FltkView::clickHandler(Control command) {
  switch (command) {
    case Control::Command1: return onCommand1;
    case Control::Command2: return onCommand2;
    case Control::Command3: return onCommand3;
    case Control::Command4: return onCommand4;
    default: return nullptr;
  }
}

void FltkView::build() {
  // The layout is in twips, as on Windows, scaled by the screen's resolution.
  const auto px = [this](int twips) { return static_cast<int>(std::lround(twips * dpi_ / kTwipsPerInch)); };
  // FL_NORMAL_SIZE applies to widgets created later, so it is set before any control is built.
  FL_NORMAL_SIZE = fontSize_;
  Fl_Tooltip::size(fontSize_);
  fl_message_font(FL_HELVETICA, fontSize_);
  fl_message_hotspot(0);  // let the window manager place the box, not under the pointer
  fl_close = "确定";       // the one button of both hints: OK

  window_ = std::make_unique<Fl_Double_Window>(px(kClientWidthTwips), px(kClientHeightTwips));
  window_->xclass("Quillfen");
  window_->callback(onClose, this);

  // Tab follows the order of creation, which is the table's.
  for (const ControlLayout& entry : kControls) {
    // Each rectangle is rounded on its own, so neighbouring edges can differ by a pixel.
    const int x = px(entry.left), y = px(entry.top), w = px(entry.width), h = px(entry.height);
    switch (entry.kind) {
      case ControlKind::Image:
        image1_ = new PictureBox(x, y, w, h);
        image1_->onPress(onImage1Down, this);
        image1_->onRelease(onImage1Up, this);
        break;
      case ControlKind::Label:
        (new Fl_Box(x, y, w, h, entry.caption))->labelsize(fontSize_);
        break;
      case ControlKind::TextBox: {
        auto* text = new CentredInput(x, y, w, h);
        text->textsize(fontSize_);
        // Only the three text boxes named here can be reached through input().
        if (entry.control == Control::Text1) text1_ = text;
        if (entry.control == Control::Text2) text2_ = text;
        if (entry.control == Control::Text3) text3_ = text;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        Fl_Button* button = entry.kind == ControlKind::DefaultButton
                                ? new DefaultButton(x, y, w, h, entry.caption)
                                : new Fl_Button(x, y, w, h, entry.caption);
        button->labelsize(fontSize_);
        if (entry.tooltip != nullptr) button->tooltip(entry.tooltip);
        button->callback(clickHandler(entry.control), this);
        break;
      }
    }
  }
  // The hint is created after the table's controls, so it comes last in the tab order and is drawn
  // after them.
  pickHint_ = new Fl_Box(px(kPickHintPlace.left), px(kPickHintPlace.top), px(kPickHintPlace.width),
                         px(kPickHintPlace.height), kPickHint);
  pickHint_->labelsize(fontSize_);
  pickHint_->labelcolor(FL_DARK_RED);
  pickHint_->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_LEFT);
  pickHint_->hide();
  // end() closes the window's group, so widgets created later are not added to it.
  window_->end();

  // Equal minimum and maximum sizes keep the window from being resized.
  window_->size_range(window_->w(), window_->h(), window_->w(), window_->h());
  // An icon whose image has no width was not loaded and is left out.
  if (icon_.image()->w() > 0) window_->icon(icon_.image());
  int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
  Fl::screen_work_area(areaX, areaY, areaW, areaH, 0);
  // The window is centred in screen 0's work area; a 400×300 window in a 1920×1040 area at 0,0
  // lands at 760,370.
  window_->position(areaX + (areaW - window_->w()) / 2, areaY + (areaH - window_->h()) / 2);
}

void FltkView::Start() {
  // The form is loaded before the window is shown, so what it sets is already there when the
  // window first appears.
  form_.Form_Load();
  show();
  text1_->take_focus();
  // Timer 1 is not armed here; only SetTimer1 arms it.
  Fl::add_timeout(kTimer2Seconds, onTimer2, this);
  Fl::add_timeout(kTimer3Seconds, onTimer3, this);
}

void FltkView::show() {
  ShowWithOnlyMoveAndClose(*window_);
  hidden_ = false;
}

void FltkView::close() {
  // FLTK calls a window's callback for Escape as well; that is no close attempt.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  // A nonzero answer from Form_Unload cancels the close and leaves the window and timers running.
  if (form_.Form_Unload() != 0) return;
  ended_ = true;
  Fl::remove_timeout(onTimer1, this);
  Fl::remove_timeout(onTimer2, this);
  Fl::remove_timeout(onTimer3, this);
  Fl::remove_timeout(onAppearanceTimer, this);
  window_->hide();
}

// Each timer re-arms before calling Form1, so a handler that runs a modal box
// does not stretch the interval.
void FltkView::onTimer1(void* data) {
  // repeat_timeout counts from the moment this tick was due, so the period does not drift with the
  // handler's running time.
  Fl::repeat_timeout(kTimer1Seconds, onTimer1, data);
  self(data)->form_.Timer1_Timer();
}

void FltkView::onTimer2(void* data) {
  Fl::repeat_timeout(kTimer2Seconds, onTimer2, data);
  self(data)->form_.Timer2_Timer();
}

void FltkView::onTimer3(void* data) {
  Fl::repeat_timeout(kTimer3Seconds, onTimer3, data);
  self(data)->form_.Timer3_Timer();
}

void FltkView::SetCaption(const std::string& caption) {
  // The caption is kept because message boxes take their title from it.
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
  // This is reached only for an enum value outside the three cases.
  return text1_;
}

std::string FltkView::GetText(TextBox box) const { return input(box)->value(); }

void FltkView::SetText(TextBox box, const std::string& text) {
  CentredInput* target = input(box);
  // A repeated value (every picker tick) would only cost a redraw.
  if (text != target->value()) target->value(text.c_str(), static_cast<int>(text.size()));
}

void FltkView::ShowPicture(Picture picture) {
  // Any picture other than Dragging shows the idle image.
  image1_->image(picture == Picture::Dragging ? dragging_.image() : idle_.image());
  image1_->redraw();
}

void FltkView::SetDragCursor(bool crosshair) {
  // During the press the pointer is grabbed by this window, so its cursor is
  // the one shown over the whole screen until the release.
  const resources::Cursor& cursor = resources::CrosshairCursor();
  // A custom cursor image with no width failed to load, so the built-in cross is used.
  if (crosshair && crosshair_.image()->w() > 0) {
    window_->cursor(crosshair_.image(), cursor.hotX, cursor.hotY);
  } else if (crosshair) {
    window_->cursor(FL_CURSOR_CROSS);
  } else {
    window_->cursor(FL_CURSOR_DEFAULT);
  }
}

void FltkView::SetTimer1(bool enabled) {
  // The timeout is removed first, so enabling twice never leaves two timeouts pending.
  Fl::remove_timeout(onTimer1, this);
  if (enabled) Fl::add_timeout(kTimer1Seconds, onTimer1, this);
}

void FltkView::StartAppearanceTimer(int milliseconds) {
  // A pending appearance timeout is replaced, not added to; 1500 ms gives 1.5 s.
  Fl::remove_timeout(onAppearanceTimer, this);
  Fl::add_timeout(milliseconds / 1000.0, onAppearanceTimer, this);
}

void FltkView::MessageBox(const std::string& text, MessageIcon icon) {
  fl_message_title(caption_.c_str());
  // The icon widget is shared by every fl_message box, so hiding it for one box must be undone
  // once the box returns.
  Fl_Widget* iconBox = fl_message_icon();
  if (icon == MessageIcon::None) iconBox->hide();
  // The text goes through "%s", so a percent sign in it is not read as a format.
  fl_message("%s", text.c_str());
  iconBox->show();
}

void FltkView::ShowPickHint(bool shown) {
  if (shown) {
    pickHint_->show();
  } else {
    pickHint_->hide();
  }
  // A hidden box leaves its old pixels; the window repaints that corner.
  window_->redraw();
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
