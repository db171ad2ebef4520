#include "mainwindow/fltk/startup.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace mainwindow::fltk {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free number, which is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened != -1) close(opened);
  }
}

bool WaitForDisplay(double seconds) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool told = false;
  for (;;) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!told) {
      std::fprintf(stderr, "quillfen: waiting for the X display %s\n", name);
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

}  // namespace mainwindow::fltk
