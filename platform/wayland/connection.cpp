#include "platform/wayland/connection.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/protocol_clients.h"

namespace platform::wayland {

namespace {

constexpr int kOpenTimeoutMs = 2000;

// The globals the registry offered that this code can use.
struct Offers {
  std::uint32_t wlrootsName = 0;
  std::uint32_t wlrootsVersion = 0;
  std::uint32_t plasmaName = 0;
  std::uint32_t plasmaVersion = 0;
};

void OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* offers = static_cast<Offers*>(data);
  if (std::strcmp(interface, "zwlr_foreign_toplevel_manager_v1") == 0) {
    offers->wlrootsName = name;
    offers->wlrootsVersion = version;
  } else if (std::strcmp(interface, "org_kde_plasma_window_management") == 0) {
    offers->plasmaName = name;
    offers->plasmaVersion = version;
  }
}

constexpr wl_registry_listener kRegistryListener{OnGlobal, kIgnored /* global_remove */};

void OnSyncDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
constexpr wl_callback_listener kSyncListener{OnSyncDone};

}  // namespace

const char* ProtocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::Wlroots: return "wlroots";
    case Protocol::Plasma: return "plasma";
    default: return "none";
  }
}

const char* Describe(OpenResult result) {
  switch (result) {
    case OpenResult::Connected: return "connected to the Wayland compositor";
    case OpenResult::NoWaylandDisplay: return "not a Wayland session (WAYLAND_DISPLAY is not set)";
    case OpenResult::Unreachable: return "the Wayland compositor named by WAYLAND_DISPLAY did not answer";
    case OpenResult::NoProtocol:
      return "the Wayland compositor offers no window list (neither "
             "zwlr_foreign_toplevel_manager_v1 nor org_kde_plasma_window_management; KDE "
             "Plasma offers its list only to a program its installed desktop entry allows): "
             "native Wayland windows cannot be closed, X11 windows still can";
  }
  return "";
}

Connection::Connection(HandleRange handles) : table_(static_cast<std::uint32_t>(getpid()), handles) {}

Connection::~Connection() { Close(); }

OpenResult Connection::Open() {
  if (display_ != nullptr) return OpenResult::Connected;
  // libwayland would fall back to "wayland-0"; only a session that names its
  // compositor counts as a Wayland session.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return OpenResult::NoWaylandDisplay;
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) return OpenResult::Unreachable;

  Offers offers;
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &kRegistryListener, &offers);
  bool ok = Roundtrip(kOpenTimeoutMs);
  if (ok) {
    // Plasma's protocol also tells each window's process.
    if (offers.plasmaName != 0) {
      client_ = BindPlasma(registry, offers.plasmaName, offers.plasmaVersion, table_);
      if (client_ != nullptr) protocol_ = Protocol::Plasma;
      tellsGeometry_ = client_ != nullptr && offers.plasmaVersion >= kPlasmaGeometryVersion;
    } else if (offers.wlrootsName != 0) {
      client_ = BindWlroots(registry, offers.wlrootsName, offers.wlrootsVersion, table_);
      if (client_ != nullptr) protocol_ = Protocol::Wlroots;
    }
  }
  // The registry's listener points at `offers` on this stack frame; later
  // globals are of no interest, so the registry goes now.
  wl_registry_destroy(registry);
  // The first round trip brings the toplevels (and Plasma's window ids),
  // the second the facts of the window objects asked for meanwhile.
  OpenResult result = OpenResult::Unreachable;
  if (ok && client_ == nullptr) {
    result = OpenResult::NoProtocol;
  } else if (ok && Roundtrip(kOpenTimeoutMs) && Roundtrip(kOpenTimeoutMs)) {
    result = OpenResult::Connected;
  }
  if (result != OpenResult::Connected) {
    Close();
    return result;
  }
  table_.TakeNews();  // the initial list is no news
  return result;
}

void Connection::Close() {
  client_.reset();
  table_.Clear();
  protocol_ = Protocol::None;
  tellsGeometry_ = false;
  if (display_ != nullptr) {
    wl_display_disconnect(display_);
    display_ = nullptr;
  }
}

int Connection::fd() const { return display_ != nullptr ? wl_display_get_fd(display_) : -1; }

bool Connection::Alive() const { return display_ != nullptr && wl_display_get_error(display_) == 0; }

void Connection::Flush() {
  // EAGAIN (the socket is full) leaves the rest queued for the next flush.
  wl_display_flush(display_);
}

void Connection::Dispatch() {
  if (!Alive()) return;
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return;
  }
  Flush();
  pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&readable, 1, 0) > 0 && (readable.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  wl_display_dispatch_pending(display_);
  Flush();
}

bool Connection::Roundtrip(int timeoutMs) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kSyncListener, &done);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done && Alive()) {
    Dispatch();
    if (done) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  // A late answer must not write into `done` after this frame is gone.
  wl_callback_destroy(callback);
  return done;
}

bool Connection::RequestClose(Handle handle) {
  if (client_ == nullptr || !Alive() || !table_.Closable(handle)) return false;
  if (!client_->RequestClose(handle)) return false;
  Flush();
  return true;
}

}  // namespace platform::wayland
