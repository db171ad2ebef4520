#pragma once
// What a copy started at login meets and one started by hand does not:
// standard descriptors that the launcher closed.

namespace mainwindow::fltk {

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file opened later (the X connection, the rule file's temporary copy) takes
// its number and receives a library's warnings.
void KeepStandardDescriptorsOpen();

}  // namespace mainwindow::fltk
