#pragma once
// What the main window asks of X11 beyond FLTK 1.3's own calls. Everything
// here runs on FLTK's connection and rides its error handler.
class Fl_Window;

namespace mainwindow::fltk {

// Opens the X display for FLTK. Without one (no DISPLAY, or nothing there)
// it prints one line saying what Quillfen needs and returns false: FLTK's
// own message names no cause and ends the process.
bool OpenX11Display();

// Dots per inch of the screen: the Xft.dpi resource when set, else the
// physical size the server reports, else 96.
double ScreenDpi();

// Shows the window with only move and close offered by the window manager.
// FLTK drops resize and maximize for a fixed-size window but keeps minimize.
void ShowWithOnlyMoveAndClose(Fl_Window& window);

// Unmaps the window the ICCCM way while it keeps its X window: FLTK's hide()
// would destroy it, and a hidden Quillfen must still take close requests.
void WithdrawWindow(Fl_Window& window);

}  // namespace mainwindow::fltk
