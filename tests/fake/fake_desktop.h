#pragma once
// An in-memory desktop behind platform/desktop.h for unit tests: windows with
// a class, a title and a rectangle in stacking order (first is topmost), a
// cursor, a keyboard, and a record of every close request and frame drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace fake {

struct Window {
  platform::WindowHandle handle = 0;
  std::string className;  // ANSI bytes, as the backends see them
  std::string title;
  platform::Rect rect;
  bool topLevel = true;
  // A window of the process asking (Quillfen's own): lookups pass over it and
  // close requests never reach it, as with the real backends.
  bool ownProcess = false;
  // Visible frame bounds when the "composition facility" knows them.
  bool hasFrameBounds = false;
  platform::Rect frameBounds;
};

// Every post is recorded, those to no window (handle 0, a window gone) too,
// so that tests see one request per rule per tick.
struct PostedMessage {
  platform::WindowHandle window = 0;
  std::uint32_t message = 0;
  bool delivered = false;
};

struct DrawnFrame {
  platform::Rect rect;
  std::int32_t width = 0;
  platform::WindowHandle window = 0;  // the window whose bounds these are
};

class Desktop {
 public:
  // The one desktop the platform functions see; Reset() empties it.
  static Desktop& Instance();
  void Reset();

  // Adds a window on top of the others and returns its handle.
  platform::WindowHandle AddWindow(std::string className, std::string title,
                                   platform::Rect rect = {}, bool topLevel = true);
  // The same, as a window of the process asking.
  platform::WindowHandle AddOwnWindow(std::string className, std::string title);
  void RemoveWindow(platform::WindowHandle handle);
  Window* Find(platform::WindowHandle handle);

  // A window the user activated (clicked, or brought forward by the keys).
  void Activate(platform::WindowHandle handle) {
    ++activationSerial;
    activated = handle;
  }

  // A top-level change the window system told of: the watch's handler hears
  // of it at the next PumpDesktopEvents. AnnounceTopLevelChange pumps too.
  void HearTopLevelChange() { changeHeard = true; }
  void AnnounceTopLevelChange();

  std::vector<Window> windows;  // topmost first
  platform::Point cursor;
  std::vector<std::int32_t> keysDown;
  std::vector<PostedMessage> posted;
  std::vector<DrawnFrame> frames;
  int findCalls = 0;
  // Where WindowFromPoint finds nothing, the desktop cannot tell what lies
  // there (a native window on wlroots): a pick waits for an activation.
  bool blindWhereNothingIsFound = false;
  std::uint64_t activationSerial = 0;
  platform::WindowHandle activated = 0;
  platform::TopLevelChangeHandler changeHandler = nullptr;
  void* changeContext = nullptr;
  bool changeHeard = false;
  // Runs before each lookup returns: lets a test make a window vanish between
  // the lookup and the close request.
  void (*onFind)(platform::WindowHandle found) = nullptr;

 private:
  platform::WindowHandle next_ = 0x1000;
};

}  // namespace fake
