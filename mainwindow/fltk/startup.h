#pragma once
// What a copy started at login meets and one started by hand does not: an X
// server that does not answer yet, and standard descriptors that the
// launcher closed.

namespace mainwindow::fltk {

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file opened later (the X connection, the rule file's temporary copy) takes
// its number and receives a library's warnings.
void KeepStandardDescriptorsOpen();

// Waits until the X server named by DISPLAY accepts a connection, trying
// every quarter second for up to `seconds`, and says once on stderr that it
// waits. Returns at once when DISPLAY is unset: nothing will change that.
// Either way the caller goes on, and FLTK reports a display it cannot open.
bool WaitForDisplay(double seconds);

}  // namespace mainwindow::fltk
