#pragma once
// The window picker's pieces that do not depend on the main window: reading
// the window under the cursor and marking a window with an inverted frame.
#include <string>

#include "platform/desktop.h"

namespace picker {

struct Inspection {
  platform::WindowHandle window = 0;
  std::string className;  // UTF-8, at most 299 bytes of the ANSI code page
  std::string title;
};

// The window under the cursor now, with its class name and title read through
// 300-character buffers. A window that vanishes mid-way yields empty texts.
Inspection InspectWindowUnderCursor();
// The same for a window already known.
Inspection Inspect(platform::WindowHandle window);

// Inverts a 3-pixel frame along the inside of the window's visible frame
// bounds (the window rectangle where those are unknown). Calling it twice for
// a window that stayed in place restores the screen. Handle 0 or a stale
// handle draws nothing.
void InvertWindowFrame(platform::WindowHandle hWnd);

}  // namespace picker
