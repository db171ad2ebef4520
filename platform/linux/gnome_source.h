#pragma once
// GNOME Shell's native windows as a source of the composite: platform/gnome's
// client of the window bridge extension behind NativeSource.
//
// XWayland windows are left to X11. The extension lists them too, with their
// X window id, so this source knows them exactly (no guessing from names, as
// the Wayland source must): it never finds, closes or hands out one of them,
// and where the pointer is over one it answers NotNative, so that X11 names
// it by its X handle and closes it with WM_DELETE_WINDOW as on any X desktop.
// SetXNames has nothing to do here.
#include <chrono>
#include <memory>
#include <string>

#include "platform/gnome/bridge.h"
#include "platform/linux/native_source.h"

namespace platform::composite {

// The extension's window list when the session is GNOME on Wayland; nullptr
// in any other session, and with the reason when there is no session bus.
// An extension that does not answer yet is no reason to give up: the source
// opens all the same, says once on stderr what is missing, and lists GNOME's
// windows as soon as the extension appears (enabled later, or the shell came
// back).
std::unique_ptr<NativeSource> OpenGnomeSource(std::string* whyNot);

class GnomeSource final : public NativeSource {
 public:
  gnome::Status Open() { return bridge_.Open(); }
  std::string TakeNotice() { return bridge_.TakeNotice(); }

  int fd() const override { return bridge_.fd(); }
  void Dispatch() override;
  bool Alive() const override { return bridge_.status() != gnome::Status::BusLost; }
  bool TakeNews() override { return bridge_.table().TakeNews(); }
  bool Owns(WindowHandle handle) const override { return kGnomeHandles.Contains(handle); }
  void SetXNames(const std::vector<FoldedNames>&) override {}
  WindowHandle Find(const std::string* foldedClass, const std::string* foldedTitle) const override {
    return bridge_.table().Find(foldedClass, foldedTitle, gnome::Reach::NativeOnly);
  }
  bool Describe(WindowHandle handle, std::string* className, std::string* title) const override;
  bool RequestClose(WindowHandle handle) override;
  bool PointerAt(Point* point) override;
  PointAnswer WindowAt(Point point) override;
  std::uint64_t ActivationMark() const override { return bridge_.table().LastFocus().serial; }
  WindowHandle ActivatedSince(std::uint64_t mark) const override {
    return bridge_.table().NativeFocusedSince(mark);
  }

 private:
  // Asks the extension where the pointer is and what lies under it, and
  // waits briefly for the answer; false when none came (the shell is busy).
  bool SamplePointer();

  gnome::Bridge bridge_;
  std::chrono::steady_clock::time_point sampledAt_;
};

}  // namespace platform::composite
