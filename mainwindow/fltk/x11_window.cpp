#include "mainwindow/fltk/x11_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mainwindow::fltk {
namespace {

constexpr double kDefaultDpi = 96.0;

bool Plausible(double dpi) { return dpi >= 48.0 && dpi <= 600.0; }

}  // namespace

bool OpenX11Display() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    const std::string which =
        name != nullptr && *name != '\0' ? std::string("\"") + name + "\"" : "(DISPLAY is not set)";
    std::fprintf(stderr,
                 "quillfen: cannot open the X11 display %s: Quillfen needs an X11 display "
                 "(on Wayland: XWayland)\n",
                 which.c_str());
    return false;
  }
  fl_open_display(display);
  return true;
}

double ScreenDpi() {
  fl_open_display();
  if (const char* resource = XGetDefault(fl_display, "Xft", "dpi")) {
    const double dpi = std::strtod(resource, nullptr);
    if (Plausible(dpi)) return dpi;
  }
  float horizontal = 0, vertical = 0;
  Fl::screen_dpi(horizontal, vertical, 0);
  if (Plausible(horizontal)) return horizontal;
  return kDefaultDpi;
}

void ShowWithOnlyMoveAndClose(Fl_Window& window) {
  fl_open_display();
  // FLTK maps the window inside show(); a window manager reads the hints when
  // it takes the window and ignores later changes. Holding the server keeps
  // it from reading them before ours replace FLTK's.
  const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XGrabServer(fl_display);
  window.show();
  // Motif hints: flags (functions | decorations), functions, decorations,
  // input mode, status.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncMove = 4, kFuncClose = 32;
  constexpr long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;
  long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  XChangeProperty(fl_display, fl_xid(&window), motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XUngrabServer(fl_display);
  XFlush(fl_display);
}

void WithdrawWindow(Fl_Window& window) {
  if (!window.shown()) return;
  XWithdrawWindow(fl_display, fl_xid(&window), fl_screen);
  XFlush(fl_display);
}

}  // namespace mainwindow::fltk
