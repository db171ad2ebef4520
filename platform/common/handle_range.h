#pragma once
// How the Linux desktop numbers windows, so that one WindowHandle names one
// window whichever source it came from and a handle's value alone tells which
// source to ask:
//
//   0                          no window
//   1 .. 0x1FFFFFFF            X window ids (the X server hands a client ids
//                              below 2^29), windows of X11 and XWayland
//   0x40000000 .. 0x4FFFFFFF   native Wayland windows listed by the
//                              compositor's window-list protocol
//   0x50000000 .. 0x5FFFFFFF   native windows listed by the GNOME Shell
//                              extension
//   anything else              reserved for later sources; names no window
//
// A native source numbers its windows upwards from the start of its range for
// the run, never reusing a number, so a stale handle never names a newer
// window; a source that runs out of numbers lists no more windows.
#include <cstdint>

namespace platform {

struct HandleRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
  constexpr bool Contains(std::int32_t handle) const { return handle >= first && handle <= last; }
};

// Every X window id lies below this.
inline constexpr std::int32_t kXHandleLimit = 0x20000000;
inline constexpr bool IsXHandle(std::int32_t handle) { return handle > 0 && handle < kXHandleLimit; }

inline constexpr HandleRange kWaylandHandles{0x40000000, 0x4FFFFFFF};
inline constexpr HandleRange kGnomeHandles{0x50000000, 0x5FFFFFFF};

}  // namespace platform
