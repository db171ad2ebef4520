#pragma once
// Native Wayland windows: a connection of its own to the compositor that
// WAYLAND_DISPLAY names, bound to whichever window-list protocol it offers
// (Plasma's org_kde_plasma_window_management, else wlroots'
// zwlr_foreign_toplevel_manager_v1), and the table of toplevels its events
// keep current. Lookups read the table; only a close request goes out.
//
// One thread: the owner watches fd() for reading and calls Dispatch(), which
// never blocks. Open() waits for the compositor (bounded) to learn the
// initial list.
#include <memory>

#include "platform/wayland/toplevel_table.h"

struct wl_display;

namespace platform::wayland {

enum class Protocol {
  None,     // not connected, or the compositor offers neither protocol
  Wlroots,  // zwlr_foreign_toplevel_manager_v1: app_id, title, state
  Plasma,   // org_kde_plasma_window_management: also the pid
};

const char* ProtocolName(Protocol protocol);

enum class OpenResult {
  Connected,
  NoWaylandDisplay,  // WAYLAND_DISPLAY unset or empty: not a Wayland session
  Unreachable,       // no compositor there, or it did not answer in time
  NoProtocol,        // connected, but neither window-list protocol is offered
};

// One line for a person: what the result means for Quillfen.
const char* Describe(OpenResult result);

// What one protocol backend does for the connection.
class ProtocolClient {
 public:
  virtual ~ProtocolClient() = default;
  // Asks the compositor to close the toplevel; false when it names none.
  virtual bool RequestClose(Handle handle) = 0;
};

class Connection {
 public:
  // Toplevels are numbered within `handles` (platform/common/handle_range.h).
  explicit Connection(HandleRange handles = kWaylandHandles);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects and reads the initial list. Anything but Connected keeps
  // nothing open and leaves protocol() None: then native windows are out of
  // reach and the caller goes on without them. Waits at most two seconds per
  // round trip. While connected it returns Connected at once.
  OpenResult Open();
  void Close();

  Protocol protocol() const { return protocol_; }
  // Whether the table learns where each toplevel lies and their stacking
  // (Plasma), so that ToplevelTable::TopmostAt can answer.
  bool TellsGeometry() const { return tellsGeometry_; }
  // The descriptor to watch for reading; -1 when not connected.
  int fd() const;
  // Reads and handles what the compositor sent and sends what is queued.
  // Never blocks. Call when fd() is readable, and before a sweep.
  void Dispatch();
  // False once the compositor has gone or broke the connection.
  bool Alive() const;

  const ToplevelTable& table() const { return table_; }
  ToplevelTable& table() { return table_; }

  // Asks one toplevel to close (the compositor forwards the request to its
  // client, which may refuse). Refused (false) for handle 0, a handle that
  // names no listed toplevel, one of Quillfen's own process and an X window's
  // mirror (see toplevel_table.h).
  bool RequestClose(Handle handle);

 private:
  bool Roundtrip(int timeoutMs);
  void Flush();

  wl_display* display_ = nullptr;
  Protocol protocol_ = Protocol::None;
  bool tellsGeometry_ = false;
  ToplevelTable table_;
  std::unique_ptr<ProtocolClient> client_;
};

}  // namespace platform::wayland
