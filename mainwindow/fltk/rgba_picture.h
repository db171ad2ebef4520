#pragma once
// A picture of resources/ as an FLTK image. FLTK keeps a pointer to the
// pixels, so the converted bytes live with the image.
#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <vector>

#include "resources/pictures.h"

namespace mainwindow::fltk {

class RgbaPicture {
 public:
  explicit RgbaPicture(const resources::Image& source);
  Fl_RGB_Image* image() const { return image_.get(); }

 private:
  std::vector<unsigned char> bytes_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace mainwindow::fltk
