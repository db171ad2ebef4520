#pragma once
// Native Wayland windows as a source of the composite: platform/wayland's
// connection and toplevel table behind NativeSource.
#include <memory>

#include "platform/linux/native_source.h"
#include "platform/wayland/connection.h"

namespace platform::composite {

// The compositor WAYLAND_DISPLAY names, through Plasma's or wlroots' window
// list; nullptr when there is none, with the reason when the session is a
// Wayland one.
std::unique_ptr<NativeSource> OpenWaylandSource(std::string* whyNot);

class WaylandSource final : public NativeSource {
 public:
  WaylandSource() : connection_(kWaylandHandles) {}
  wayland::OpenResult Open() { return connection_.Open(); }

  int fd() const override { return connection_.fd(); }
  void Dispatch() override { connection_.Dispatch(); }
  bool Alive() const override { return connection_.Alive(); }
  bool TakeNews() override { return connection_.table().TakeNews(); }
  bool Owns(WindowHandle handle) const override { return kWaylandHandles.Contains(handle); }
  void SetXNames(const std::vector<FoldedNames>& names) override {
    connection_.table().SetXIdentities(names);
  }
  WindowHandle Find(const std::string* foldedClass, const std::string* foldedTitle) const override {
    return connection_.table().Find(foldedClass, foldedTitle);
  }
  bool Describe(WindowHandle handle, std::string* className, std::string* title) const override;
  bool RequestClose(WindowHandle handle) override { return connection_.RequestClose(handle); }
  PointAnswer WindowAt(Point point) override;
  std::uint64_t ActivationMark() const override { return connection_.table().LastActivation().serial; }
  WindowHandle ActivatedSince(std::uint64_t mark) const override {
    return connection_.table().ActivatedSince(mark);
  }

 private:
  wayland::Connection connection_;
};

}  // namespace platform::composite
