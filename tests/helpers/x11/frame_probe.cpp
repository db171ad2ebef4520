// quillfen_frame_probe <window id>
// Marks the window once with the picker's inverted frame and prints the
// bounds the backend reported ("bounds <left> <top> <right> <bottom>", or
// "bounds none" when it knows no visible frame) so that a test can check the
// screen against them.
#include <cstdio>
#include <cstdlib>

#include "picker/picker.h"
#include "platform/desktop.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillfen_frame_probe <window id>\n");
    return 64;
  }
  const auto window = static_cast<platform::WindowHandle>(std::strtol(argv[1], nullptr, 0));
  if (!platform::OpenDesktop()) {
    std::fprintf(stderr, "frame_probe: cannot open the display\n");
    return 1;
  }
  platform::Rect bounds;
  if (platform::DwmGetWindowAttribute(window, platform::kDwmwaExtendedFrameBounds, &bounds,
                                      sizeof bounds) == 0) {
    std::printf("bounds %d %d %d %d\n", bounds.left, bounds.top, bounds.right, bounds.bottom);
  } else {
    std::printf("bounds none\n");
  }
  picker::InvertWindowFrame(window);
  platform::CloseDesktop();
  return 0;
}
