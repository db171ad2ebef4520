/*
 * Converts an ARGB picture from resources into RGBA bytes, kept beside the FLTK image that points
 * into them.
 */
#include "mainwindow/fltk/rgba_picture.h"

namespace mainwindow::fltk {

RgbaPicture::RgbaPicture(const resources::Image& source) {
  // A null pixel array counts as zero pixels, which gives an empty 0×0 image.
  const int pixels = source.argb != nullptr ? source.width * source.height : 0;
  bytes_.reserve(static_cast<std::size_t>(pixels) * 4);
  for (int i = 0; i < pixels; ++i) {
    const std::uint32_t argb = source.argb[i];
    // Each 0xAARRGGBB word becomes the bytes R, G, B, A, the order a depth-4 Fl_RGB_Image reads.
    bytes_.push_back(static_cast<unsigned char>(argb >> 16));
    bytes_.push_back(static_cast<unsigned char>(argb >> 8));
    bytes_.push_back(static_cast<unsigned char>(argb));
    bytes_.push_back(static_cast<unsigned char>(argb >> 24));
  }
  const int w = pixels > 0 ? source.width : 0;
  const int h = pixels > 0 ? source.height : 0;
  image_ = std::make_unique<Fl_RGB_Image>(bytes_.data(), w, h, 4);
}

}  // namespace mainwindow::fltk
