#pragma once
// Native windows on GNOME Shell under Wayland. GNOME offers a client no way to
// list or close other programs' windows, so Quillfen ships a small Shell
// extension (gnome-extension/) that does, over the session bus; Bridge is its
// client. It keeps a WindowTable of GNOME's windows current from the
// extension's list and change signals (lookups read the table, no round
// trip), sends close requests and asks for the pointer and the window under
// it for the picker.
//
// One thread, never blocking: the owner watches fd() for reading and calls
// Dispatch() when it is readable and before every sweep (at least every
// 500 ms: reply time-outs are noticed there). The connection is sd-bus
// (libsystemd) on a connection of its own; every call is asynchronous.
//
// When the extension does not answer (not installed, not enabled yet, GNOME
// Shell restarted without it), the table stays empty and every request is
// refused: Quillfen goes on with what the other backends reach. TakeNotice()
// hands out one line that says so, once each time it stops answering. When
// the extension appears later (enabled in the Extensions app, or the shell
// came back), the list is fetched again by itself.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gnome/window_table.h"

struct sd_bus_message;

namespace platform::gnome {

enum class Status {
  Closed,        // not opened, or closed
  NoSessionBus,  // no session bus to connect to
  Waiting,       // connected; the extension's list is on its way
  Ready,         // the table mirrors GNOME's windows
  NoExtension,   // the extension does not answer; waiting for it to appear
  BusLost,       // the session bus went away: stop watching fd(), Close()
};

const char* StatusName(Status status);

// Whether the session is GNOME on Wayland, from the values of
// XDG_CURRENT_DESKTOP (a colon-separated list, e.g. "ubuntu:GNOME") and
// WAYLAND_DISPLAY; either may be null.
bool IsGnomeWayland(const char* currentDesktop, const char* waylandDisplay);

// The pointer position and the window under it, as of the last answer.
struct PointerSample {
  std::int32_t x = 0;
  std::int32_t y = 0;
  Handle window = 0;         // 0: no listed window there (top bar, desktop, overview)
  std::uint64_t serial = 0;  // grows with each answer; 0: none yet
};

class Bridge {
 public:
  Bridge();
  // ownPid: the process whose windows are never found nor closed.
  explicit Bridge(std::uint32_t ownPid);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Connects to the session bus and asks the extension for its list; returns
  // at once. Waiting, or NoSessionBus (then nothing is kept open). Open while
  // open keeps the connection and returns the status.
  Status Open();
  // Sends what is queued (close requests included) and hangs up.
  void Close();

  Status status() const { return status_; }
  // The descriptor to watch for reading; -1 when not connected.
  int fd() const;
  // Handles every message that has arrived and sends what is queued. Never
  // blocks. After it, a status of BusLost means the descriptor is dead:
  // stop watching it and Close().
  void Dispatch();

  // One line for a person, given once each time the extension stops
  // answering or the bus is missing or lost; empty otherwise.
  std::string TakeNotice();

  const WindowTable& table() const { return table_; }
  WindowTable& table() { return table_; }

  // Asks one window to close (Meta.Window.delete: the title bar's close
  // button). Refused (false) unless Ready, for handle 0, a handle that names
  // no listed window, and one of Quillfen's own process. The result of the
  // request itself is not awaited.
  bool RequestClose(Handle handle);

  // Asks for the pointer position and the window under it; the answer lands
  // in pointer() during a later Dispatch(). One question at a time: while
  // one is unanswered, another is not sent (true all the same). False unless
  // Ready.
  bool RequestPointer();
  const PointerSample& pointer() const { return pointer_; }

 private:
  struct Bus;
  friend struct BusCallbacks;

  void ListWindows();
  // Sends a call to the extension that answered the list; no reply wanted.
  bool Send(const char* member, std::uint64_t id);
  void Become(Status status, const std::string& why = {});
  void OnList(sd_bus_message* reply);
  void OnPointer(sd_bus_message* reply);
  void OnSignal(sd_bus_message* message);
  void OnOwnerChanged(sd_bus_message* message);

  std::unique_ptr<Bus> bus_;
  Status status_ = Status::Closed;
  // The extension's unique bus name: signals from anyone else are ignored,
  // and requests go to it alone, so a restarted shell, whose window ids
  // start afresh, never receives a request meant for its predecessor.
  std::string owner_;
  std::string notice_;
  bool noticeGiven_ = false;
  WindowTable table_;
  PointerSample pointer_;
};

}  // namespace platform::gnome
