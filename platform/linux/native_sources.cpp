// The kinds of native source the Linux build knows, in the order a lookup
// asks them after X11. A new kind is one more opener here and its library in
// CMakeLists.txt. On GNOME the Wayland source finds no window list and the
// GNOME source serves; elsewhere the GNOME source does not open.
#include <cstdio>
#include <string>

#include "platform/linux/gnome_source.h"
#include "platform/linux/native_source.h"
#include "platform/linux/wayland_source.h"

namespace platform::composite {

std::vector<std::unique_ptr<NativeSource>> OpenNativeSources() {
  constexpr SourceOpener kOpeners[] = {OpenWaylandSource, OpenGnomeSource};
  std::vector<std::unique_ptr<NativeSource>> sources;
  std::vector<std::string> reasons;
  for (SourceOpener open : kOpeners) {
    std::string whyNot;
    if (auto source = open(&whyNot)) {
      sources.push_back(std::move(source));
    } else if (!whyNot.empty()) {
      reasons.push_back(std::move(whyNot));
    }
  }
  // Where one kind serves, another kind's absence is no news to the user.
  if (sources.empty()) {
    for (const std::string& reason : reasons) std::fprintf(stderr, "quillfen: %s\n", reason.c_str());
  }
  return sources;
}

}  // namespace platform::composite
