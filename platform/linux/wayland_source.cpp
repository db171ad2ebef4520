#include "platform/linux/wayland_source.h"

namespace platform::composite {

std::unique_ptr<NativeSource> OpenWaylandSource(std::string* whyNot) {
  auto source = std::make_unique<WaylandSource>();
  const wayland::OpenResult opened = source->Open();
  if (opened == wayland::OpenResult::Connected) return source;
  // Not a Wayland session: nothing to say. Otherwise the user should know
  // why native windows stay out of reach.
  if (opened != wayland::OpenResult::NoWaylandDisplay) *whyNot = wayland::Describe(opened);
  return nullptr;
}

bool WaylandSource::Describe(WindowHandle handle, std::string* className, std::string* title) const {
  const wayland::Toplevel* toplevel = connection_.table().Lookup(handle);
  if (toplevel == nullptr) return false;
  *className = toplevel->facts.appId;
  *title = toplevel->facts.title;
  return true;
}

PointAnswer WaylandSource::WindowAt(Point point) {
  if (!connection_.TellsGeometry()) return {};
  const wayland::Toplevel* top = connection_.table().TopmostAt(point.x, point.y);
  // Quillfen's own window and the XWayland windows are X11's to name: it
  // reports the client, not the frame the compositor draws around it.
  if (top == nullptr || top->ownProcess || top->mirrorsX) return {PointAnswer::Kind::NotNative, 0};
  return {PointAnswer::Kind::Native, top->handle};
}

}  // namespace platform::composite
