#include "platform/linux/gnome_source.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace platform::composite {

namespace {

using Clock = std::chrono::steady_clock;

// The extension answers within a millisecond or two. A shell that takes
// longer is busy, and while it is, nothing on the screen moves anyway; one
// that takes half a second is stalled, and the picker's tick must not stall
// with it for longer than that.
constexpr auto kPointerWait = std::chrono::milliseconds(500);
// A sample this young still tells where the pointer is: GetCursorPos and
// WindowFromPoint come one right after the other in a picker tick.
constexpr auto kSampleLife = std::chrono::milliseconds(50);

}  // namespace

std::unique_ptr<NativeSource> OpenGnomeSource(std::string* whyNot) {
  if (!gnome::IsGnomeWayland(std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("WAYLAND_DISPLAY"))) {
    return nullptr;
  }
  auto source = std::make_unique<GnomeSource>();
  if (source->Open() == gnome::Status::NoSessionBus) {
    *whyNot = source->TakeNotice();
    return nullptr;
  }
  return source;
}

void GnomeSource::Dispatch() {
  bridge_.Dispatch();
  // Once each time the extension stops answering; the composite has no
  // other channel to the user, and a line on stderr is all a missing
  // extension deserves.
  const std::string notice = bridge_.TakeNotice();
  if (!notice.empty()) std::fprintf(stderr, "quillfen: %s\n", notice.c_str());
}

bool GnomeSource::Describe(WindowHandle handle, std::string* className, std::string* title) const {
  const gnome::Window* window = bridge_.table().Lookup(handle);
  if (window == nullptr) return false;
  *className = window->facts.wmClass;
  *title = window->facts.title;
  return true;
}

bool GnomeSource::RequestClose(WindowHandle handle) {
  const gnome::Window* window = bridge_.table().Lookup(handle);
  if (window == nullptr || window->facts.x11Window != 0) return false;
  return bridge_.RequestClose(handle);
}

bool GnomeSource::SamplePointer() {
  const std::uint64_t before = bridge_.pointer().serial;
  if (!bridge_.RequestPointer()) return false;
  const auto deadline = Clock::now() + kPointerWait;
  while (bridge_.pointer().serial == before) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || bridge_.status() != gnome::Status::Ready) return false;
    pollfd readable{bridge_.fd(), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left.count()));
    Dispatch();
  }
  sampledAt_ = Clock::now();
  return true;
}

bool GnomeSource::PointerAt(Point* point) {
  if (bridge_.status() != gnome::Status::Ready || !SamplePointer()) return false;
  *point = {bridge_.pointer().x, bridge_.pointer().y};
  return true;
}

PointAnswer GnomeSource::WindowAt(Point point) {
  // Without the extension nothing is known here: X11 answers as it can.
  if (bridge_.status() != gnome::Status::Ready) return {PointAnswer::Kind::NotNative, 0};
  const gnome::PointerSample& last = bridge_.pointer();
  const bool fresh = last.serial != 0 && last.x == point.x && last.y == point.y &&
                     Clock::now() - sampledAt_ < kSampleLife;
  // No answer in time: the window the user focuses next is the pick.
  if (!fresh && !SamplePointer()) return {};
  const gnome::Window* under = bridge_.table().Lookup(bridge_.pointer().window);
  // Nothing listed there (the top bar, the desktop), Quillfen's own window
  // or an XWayland window: X11's to name.
  if (under == nullptr || under->ownProcess || under->facts.x11Window != 0) {
    return {PointAnswer::Kind::NotNative, 0};
  }
  return {PointAnswer::Kind::Native, under->handle};
}

}  // namespace platform::composite
