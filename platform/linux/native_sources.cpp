// The kinds of native source the Linux build knows, in the order a lookup
// asks them after X11. A new kind (the GNOME Shell extension's window list)
// is one more opener here and its library in CMakeLists.txt.
#include "platform/linux/native_source.h"
#include "platform/linux/wayland_source.h"

namespace platform::composite {

std::vector<std::unique_ptr<NativeSource>> OpenNativeSources() {
  using Opener = std::unique_ptr<NativeSource> (*)();
  constexpr Opener kOpeners[] = {OpenWaylandSource};
  std::vector<std::unique_ptr<NativeSource>> sources;
  for (Opener open : kOpeners) {
    if (auto source = open()) sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace platform::composite
