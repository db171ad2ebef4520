#pragma once
// The pictures both front ends show: generated from one source each (see
// resources/README.md). Pixels are 0xAARRGGBB, row by row from the top.
#include <cstdint>

namespace resources {

struct Image {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;
};

struct Cursor {
  Image image;
  int hotX = 0;
  int hotY = 0;
};

const Image& IdlePicture();      // miniature window with the crosshair target
const Image& DraggingPicture();  // the same window, empty
const Cursor& CrosshairCursor(); // hot spot (15, 16)
const Image& ApplicationIcon();

}  // namespace resources
