// quillfen_frame_probe <window id>
// quillfen_frame_probe -
// Marks the window with the picker's frame and prints the bounds the backend
// reported ("bounds <left> <top> <right> <bottom>", or "bounds none" when it
// knows no visible frame) so that a test can check the screen against them.
// With "-" it reads one window id a line from stdin and answers each once
// the call returned, staying connected in between: frames drawn as windows
// (under a compositor) last only as long as the connection.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "picker/picker.h"
#include "platform/desktop.h"

namespace {

void Frame(platform::WindowHandle window) {
  platform::Rect bounds;
  if (platform::DwmGetWindowAttribute(window, platform::kDwmwaExtendedFrameBounds, &bounds,
                                      sizeof bounds) == 0) {
    std::printf("bounds %d %d %d %d\n", bounds.left, bounds.top, bounds.right, bounds.bottom);
  } else {
    std::printf("bounds none\n");
  }
  picker::InvertWindowFrame(window);
  std::fflush(stdout);
}

platform::WindowHandle Parse(const std::string& text) {
  return static_cast<platform::WindowHandle>(std::strtol(text.c_str(), nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillfen_frame_probe <window id> | -\n");
    return 64;
  }
  if (!platform::OpenDesktop()) {
    std::fprintf(stderr, "frame_probe: cannot open the display\n");
    return 1;
  }
  if (std::string(argv[1]) == "-") {
    for (std::string line; std::getline(std::cin, line);) Frame(Parse(line));
  } else {
    Frame(Parse(argv[1]));
  }
  platform::CloseDesktop();
  return 0;
}
