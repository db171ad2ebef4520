// Quillfen on X11: one FLTK window; the desktop services keep an XCB
// connection of their own, watched here beside FLTK's.
#include <FL/Fl.H>

#include "mainwindow/fltk/fltk_view.h"
#include "mainwindow/fltk/fonts.h"
#include "mainwindow/fltk/startup.h"
#include "platform/desktop.h"

namespace {

void onDesktopEvents(int fd, void*) {
  platform::PumpDesktopEvents();
  if (!platform::DesktopAlive()) Fl::remove_fd(fd);
}

}  // namespace

int main() {
  // A copy started at login may meet closed standard descriptors and an X
  // server that does not answer yet.
  mainwindow::fltk::KeepStandardDescriptorsOpen();
  mainwindow::fltk::WaitForDisplay(60);
  if (platform::OpenDesktop()) {
    const int fd = platform::DesktopEventFd();
    if (fd >= 0) Fl::add_fd(fd, FL_READ, onDesktopEvents);
  }
  mainwindow::fltk::UseCjkFont();

  mainwindow::fltk::FltkView view;
  view.Start();
  // Fl::run() would return as soon as the window is hidden; the sweep and the
  // recall hotkey must go on until Form1 lets a close through.
  while (!view.Ended()) {
    Fl::wait(1e20);
    // A key poll or the picker may have read the desktop's news, which then
    // no longer wakes the descriptor.
    platform::PumpDesktopEvents();
  }
  platform::CloseDesktop();
  return 0;
}
