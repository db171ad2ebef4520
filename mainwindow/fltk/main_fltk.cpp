// Quillfen on X11: one FLTK window; the desktop services keep an XCB
// connection of their own, watched here beside FLTK's.
#include <FL/Fl.H>

#include "mainwindow/fltk/fltk_view.h"
#include "mainwindow/fltk/fonts.h"
#include "mainwindow/fltk/startup.h"
#include "mainwindow/fltk/x11_window.h"
#include "platform/desktop.h"
#include "recall/recall.h"
#include "rules/rule_store.h"

namespace {

void onDesktopEvents(int fd, void*) {
  platform::PumpDesktopEvents();
  if (!platform::DesktopAlive()) Fl::remove_fd(fd);
}

void onRecallRequest(int, void* guard) { static_cast<recall::Guard*>(guard)->Dispatch(); }

}  // namespace

int main() {
  // A copy started at login may meet closed standard descriptors.
  mainwindow::fltk::KeepStandardDescriptorsOpen();
  // A second start with the same rules file shows the first copy and ends,
  // whatever display it was started with.
  recall::Guard guard;
  if (const auto status = guard.ClaimOrRecall(rules::RuleFileName())) return *status;
  if (!mainwindow::fltk::OpenX11Display()) return 1;
  if (platform::OpenDesktop()) {
    const int fd = platform::DesktopEventFd();
    if (fd >= 0) Fl::add_fd(fd, FL_READ, onDesktopEvents);
  }
  mainwindow::fltk::UseCjkFont();

  mainwindow::fltk::FltkView view;
  guard.OnRecall([&view] { view.SetVisible(true); });
  if (guard.fd() >= 0) Fl::add_fd(guard.fd(), FL_READ, onRecallRequest, &guard);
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
