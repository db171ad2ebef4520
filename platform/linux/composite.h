#pragma once
// The state of the Linux desktop composite: X11 (platform::x11), the native
// sources beside it, the one descriptor that stands for all of them, and the
// change watch. Internal to platform/linux: callers see only desktop.h.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/handle_range.h"
#include "platform/common/names.h"
#include "platform/desktop.h"
#include "platform/linux/event_set.h"
#include "platform/linux/native_source.h"

namespace platform::composite {

struct Composite {
  bool triedToOpen = false;
  bool xOpened = false;  // X11 was connected (it may be lost since)
  std::vector<std::unique_ptr<NativeSource>> sources;
  EventSet events;
  // The X top-levels' names as last handed to the sources.
  std::uint64_t xNamesGeneration = 0;
  std::vector<FoldedNames> xNames;
  // Who hears of top-level changes; whether X11 told of one since the last
  // time the handler ran.
  TopLevelChangeHandler handler = nullptr;
  void* context = nullptr;
  bool xHeard = false;
  // The source a pick by activation waits on; nullptr when none.
  const NativeSource* awaited = nullptr;
};

// The one composite of the process.
Composite& TheComposite();
// The composite, its sources opened on first use (as X11 connects on first
// use): a sweep without an OpenDesktop call still sees every source.
Composite& Opened();

// The live source whose range holds `handle`; nullptr for any other handle.
NativeSource* SourceOwning(Composite& composite, WindowHandle handle);

// Hands the X top-levels' names to every source when they changed since the
// last time. With `refresh`, X11's table is first brought up to date (a
// lookup through X11 has just done that otherwise).
void ShareXNames(Composite& composite, bool refresh);

}  // namespace platform::composite
