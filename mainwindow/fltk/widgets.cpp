#include "mainwindow/fltk/widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace mainwindow::fltk {

int CentredInput::centringOffset() const {
  const int room = w() - Fl::box_dw(box());
  fl_font(textfont(), textsize());
  const int text = static_cast<int>(fl_width(value(), size())) + 6;  // drawtext's margins
  return text < room ? (room - text) / 2 : 0;
}

void CentredInput::draw() {
  if (input_type() == FL_HIDDEN_INPUT) return;
  // The offset moves with every keystroke: a partial redraw would leave the
  // old text behind, so the whole box is drawn each time.
  clear_damage(FL_DAMAGE_ALL);
  draw_box(box(), color());
  const int offset = centringOffset();
  Fl_Input_::drawtext(x() + Fl::box_dx(box()) + offset, y() + Fl::box_dy(box()),
                      w() - Fl::box_dw(box()) - offset, h() - Fl::box_dh(box()));
}

int CentredInput::handle(int event) {
  if (event != FL_PUSH && event != FL_DRAG && event != FL_RELEASE) return Fl_Input::handle(event);
  // Fl_Input places the caret from the event's x against its left edge.
  const int offset = centringOffset();
  Fl::e_x -= offset;
  const int handled = Fl_Input::handle(event);
  Fl::e_x += offset;
  return handled;
}

int DefaultButton::handle(int event) {
  if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    simulate_key_action();
    do_callback();
    return 1;
  }
  return Fl_Button::handle(event);
}

int PictureBox::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // A second button during a drag is part of the same drag.
      if (!held_) {
        held_ = true;
        if (press_ != nullptr) press_(pressData_);
      }
      return 1;  // taking the press is what brings drag and release here
    case FL_DRAG:
      return 1;
    case FL_RELEASE:
      if (held_) {
        held_ = false;
        if (release_ != nullptr) release_(releaseData_);
      }
      return 1;
    default:
      return Fl_Box::handle(event);
  }
}

}  // namespace mainwindow::fltk
