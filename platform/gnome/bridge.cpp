/*
 * The client of the GNOME Shell extension, over a session-bus connection of its own. Open
 * registers matches for changes of owner of the extension's bus name and for its signals, then
 * asks for ListWindows asynchronously. The reply fills the WindowTable and makes the status Ready;
 * from then on, signals from the owner that answered keep the table current. Dispatch drives every
 * callback, and BusCallbacks routes each one to the Bridge passed as userdata. A change of owner
 * clears the table and either lists again or waits for the extension to return.
 */
#include "platform/gnome/bridge.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/gnome/bridge_protocol.h"
#include "platform/common/names.h"

namespace platform::gnome {

namespace {

// The list may wait on a shell that is busy starting up; a question about
// the pointer is stale after a moment anyway.
constexpr std::uint64_t kListTimeoutUs = 25'000'000;
// Both time-outs are in microseconds, as sd_bus_call_async takes them: 25 s for the list, 2 s for
// the pointer.
constexpr std::uint64_t kPointerTimeoutUs = 2'000'000;

// Matches the bus daemon's NameOwnerChanged signal, with arg0 narrowing it to the extension's
// well-known name.
std::string OwnerRule() {
  return std::string(
             "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
             "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
         protocol::kBusName + "'";
}

// One record of the list or of WindowOpened, the message positioned on it.
bool ReadRecord(sd_bus_message* message, WindowFacts& facts) {
  // sd-bus points these at strings inside the message, so they are copied into facts before the
  // message is released.
  const char* wmClass = nullptr;
  const char* title = nullptr;
  // The pointers are filled in the record's order: id, wm_class, title, pid, x11_window.
  if (sd_bus_message_read(message, protocol::kWindowRecord, &facts.id, &wmClass, &title, &facts.pid,
                          &facts.x11Window) < 0) {
    return false;
  }
  facts.wmClass = wmClass;
  facts.title = title;
  return true;
}

bool ReadList(sd_bus_message* reply, std::vector<WindowFacts>& list) {
  if (sd_bus_message_enter_container(reply, 'a', "(tssuu)") < 0) return false;
  for (;;) {
    const int entered = sd_bus_message_enter_container(reply, 'r', protocol::kWindowRecord);
    if (entered < 0) return false;
    // Entering returns 0 at the end of the array, which ends the loop.
    if (entered == 0) break;
    WindowFacts facts;
    // Any failed read discards the whole reply, because the caller drops the list when this
    // returns false.
    if (!ReadRecord(reply, facts) || sd_bus_message_exit_container(reply) < 0) return false;
    list.push_back(std::move(facts));
  }
  return sd_bus_message_exit_container(reply) >= 0;
}

// Only statuses worth telling a person get a sentence; the empty string tells Become to give no
// notice.
const char* Explain(Status status) {
  switch (status) {
    case Status::NoSessionBus:
      return "GNOME: no D-Bus session bus, so native Wayland windows cannot be seen or closed";
    case Status::NoExtension:
      return "GNOME: the Shell extension window-bridge@quillfen.org does not answer on the session bus, "
             "so native Wayland windows cannot be seen or closed (X11 windows still can); enable it "
             "with `gnome-extensions enable window-bridge@quillfen.org` and log in again";
    case Status::BusLost:
      return "GNOME: the D-Bus session bus went away; native Wayland windows can no longer be closed";
    default: return "";
  }
}

}  // namespace

// sd-bus calls plain functions; these forward to the Bridge they were given.
struct BusCallbacks {
  // Each callback returns 0, which reports no failure to sd-bus.
  static int List(sd_bus_message* reply, void* bridge, sd_bus_error*) {
    static_cast<Bridge*>(bridge)->OnList(reply);
    return 0;
  }
  static int Pointer(sd_bus_message* reply, void* bridge, sd_bus_error*) {
    static_cast<Bridge*>(bridge)->OnPointer(reply);
    return 0;
  }
  static int Signal(sd_bus_message* message, void* bridge, sd_bus_error*) {
    static_cast<Bridge*>(bridge)->OnSignal(message);
    return 0;
  }
  static int OwnerChanged(sd_bus_message* message, void* bridge, sd_bus_error*) {
    static_cast<Bridge*>(bridge)->OnOwnerChanged(message);
    return 0;
  }
};

// Owns the connection and every slot on it; unreferencing a slot cancels its match or pending
// call, so its callback no longer runs.
struct Bridge::Bus {
  sd_bus* bus = nullptr;
  sd_bus_slot* ownerMatch = nullptr;
  sd_bus_slot* signalMatch = nullptr;
  sd_bus_slot* listCall = nullptr;     // ListWindows unanswered
  sd_bus_slot* pointerCall = nullptr;  // GetPointer unanswered

  ~Bus() {
    // Slots go before the bus; sd_bus_slot_unref accepts null for the ones never made.
    for (sd_bus_slot* slot : {ownerMatch, signalMatch, listCall, pointerCall}) sd_bus_slot_unref(slot);
    // Flushing first: a close request sent just before must not be lost.
    sd_bus_flush_close_unref(bus);
  }

  // sd_bus_slot_unref returns null, so this also leaves the field null and marks the call as no
  // longer pending.
  static void Drop(sd_bus_slot*& slot) { slot = sd_bus_slot_unref(slot); }
};

const char* StatusName(Status status) {
  switch (status) {
    case Status::Closed: return "closed";
    case Status::NoSessionBus: return "no-session-bus";
    case Status::Waiting: return "waiting";
    case Status::Ready: return "ready";
    case Status::NoExtension: return "no-extension";
    case Status::BusLost: return "bus-lost";
  }
  return "";
}

bool IsGnomeWayland(const char* currentDesktop, const char* waylandDisplay) {
  // A missing or empty WAYLAND_DISPLAY means the session is not Wayland.
  if (currentDesktop == nullptr || waylandDisplay == nullptr || *waylandDisplay == '\0') return false;
  std::string_view desktops = currentDesktop;
  while (!desktops.empty()) {
    const std::size_t colon = desktops.find(':');
    // Example "ubuntu:GNOME": "ubuntu" does not match, the prefix is dropped, then "GNOME" folds
    // to "gnome" and matches. With no colon left, substr takes the whole remainder.
    if (FoldCase(desktops.substr(0, colon)) == "gnome") return true;
    if (colon == std::string_view::npos) break;
    desktops.remove_prefix(colon + 1);
  }
  return false;
}

Bridge::Bridge() : Bridge(static_cast<std::uint32_t>(getpid())) {}

Bridge::Bridge(std::uint32_t ownPid) : table_(ownPid) {}

Bridge::~Bridge() { Close(); }

Status Bridge::Open() {
  // A second Open keeps the existing connection and only reports the status.
  if (bus_ != nullptr) return status_;
  // Built in a local owner: on failure the half-made connection is destroyed and bus_ stays null.
  auto bus = std::make_unique<Bus>();
  // Connecting to a local socket and starting the handshake do not wait;
  // calls made meanwhile are queued and go out once the bus has said hello.
  if (sd_bus_open_user(&bus->bus) < 0) {
    Become(Status::NoSessionBus);
    return status_;
  }
  // Both matches before the list: a change that happens after GNOME
  // answered the list then reaches us, behind the answer.
  if (sd_bus_add_match_async(bus->bus, &bus->ownerMatch, OwnerRule().c_str(), BusCallbacks::OwnerChanged,
                             nullptr, this) < 0 ||
      sd_bus_match_signal_async(bus->bus, &bus->signalMatch, protocol::kBusName, protocol::kObjectPath,
                                protocol::kInterface, nullptr, BusCallbacks::Signal, nullptr, this) < 0) {
    Become(Status::NoSessionBus);
    return status_;
  }
  // ListWindows uses bus_, so the connection must be stored in it first.
  bus_ = std::move(bus);
  ListWindows();
  return status_;
}

void Bridge::Close() {
  // Destroying the Bus flushes queued messages, so pending close requests still go out.
  bus_.reset();
  owner_.clear();
  table_.Clear();
  pointer_ = {};
  // Set directly rather than through Become: closing gives no notice.
  status_ = Status::Closed;
}

int Bridge::fd() const { return bus_ != nullptr ? sd_bus_get_fd(bus_->bus) : -1; }

void Bridge::Dispatch() {
  if (bus_ == nullptr || status_ == Status::BusLost) return;
  for (;;) {
    // A positive result means more may be waiting, zero means nothing is left, and a negative one
    // means the connection failed. Only a failure falls through to the code below.
    const int worked = sd_bus_process(bus_->bus, nullptr);
    if (worked < 0) break;
    if (worked == 0) return;
  }
  // The bus is torn down in Close(), never under a callback.
  table_.Clear();
  owner_.clear();
  Become(Status::BusLost);
}

// Leaves the notice empty, so each notice is handed out once.
std::string Bridge::TakeNotice() { return std::exchange(notice_, {}); }

void Bridge::Become(Status status, const std::string& why) {
  status_ = status;
  // Ready re-arms the notice so the next failure is reported again.
  if (status == Status::Ready) {
    noticeGiven_ = false;
    return;
  }
  // Until then, at most one notice is given. For example, NoExtension followed by BusLost with no
  // Ready between yields only the NoExtension line.
  if (noticeGiven_ || *Explain(status) == '\0') return;
  notice_ = Explain(status);
  if (!why.empty()) notice_ += " (" + why + ")";
  noticeGiven_ = true;
}

void Bridge::ListWindows() {
  // Cancelling an unanswered list call means only the newest reply can arrive; owner_ stays empty
  // until that reply names its sender.
  Bus::Drop(bus_->listCall);
  owner_.clear();
  status_ = Status::Waiting;
  sd_bus_message* call = nullptr;
  int result = sd_bus_message_new_method_call(bus_->bus, &call, protocol::kBusName, protocol::kObjectPath,
                                              protocol::kInterface, protocol::kListWindows.name);
  // Nothing is to be started on our behalf: the extension is there or not.
  if (result >= 0) result = sd_bus_message_set_auto_start(call, 0);
  if (result >= 0)
    result = sd_bus_call_async(bus_->bus, &bus_->listCall, call, BusCallbacks::List, this, kListTimeoutUs);
  sd_bus_message_unref(call);
  // Failing to send counts the same as the extension not answering.
  if (result < 0) Become(Status::NoExtension, "cannot send ListWindows");
}

void Bridge::OnList(sd_bus_message* reply) {
  Bus::Drop(bus_->listCall);
  // A time-out also lands here, as an error reply that sd-bus makes itself.
  if (sd_bus_message_is_method_error(reply, nullptr)) {
    table_.Clear();
    Become(Status::NoExtension, sd_bus_message_get_error(reply)->name);
    return;
  }
  std::vector<WindowFacts> list;
  if (!ReadList(reply, list)) {
    table_.Clear();
    Become(Status::NoExtension, "its list does not read as a(tssuu)");
    return;
  }
  // The sender's unique name becomes the only source of accepted signals and the only destination
  // of requests.
  owner_ = sd_bus_message_get_sender(reply);
  table_.Replace(list);
  Become(Status::Ready);
}

void Bridge::OnSignal(sd_bus_message* message) {
  // Before the list is in, the list itself already holds every change.
  if (status_ != Status::Ready) return;
  const char* sender = sd_bus_message_get_sender(message);
  // Compared with the unique name that answered the list, so signals from any other connection are
  // ignored.
  if (sender == nullptr || owner_ != sender) return;
  const std::string_view member = sd_bus_message_get_member(message);
  WindowFacts facts;
  const char* wmClass = nullptr;
  const char* title = nullptr;
  // Unknown members and records that fail to read are ignored without changing the table.
  if (member == protocol::kWindowOpened.name) {
    if (ReadRecord(message, facts)) table_.Opened(facts);
  } else if (member == protocol::kWindowChanged.name) {
    if (sd_bus_message_read(message, protocol::kWindowChanged.in, &facts.id, &wmClass, &title) >= 0) {
      table_.Changed(facts.id, wmClass, title);
    }
  } else if (member == protocol::kWindowFocused.name) {
    if (sd_bus_message_read(message, protocol::kWindowFocused.in, &facts.id) >= 0) table_.Focused(facts.id);
  } else if (member == protocol::kWindowClosed.name) {
    if (sd_bus_message_read(message, protocol::kWindowClosed.in, &facts.id) >= 0) table_.Closed(facts.id);
  }
}

void Bridge::OnOwnerChanged(sd_bus_message* message) {
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  // The message carries the name, the old owner and the new owner; an empty new owner means the
  // name was released.
  if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return;
  if (std::string_view(name) != protocol::kBusName) return;
  // Whoever held the name is gone: its windows' ids mean nothing any more.
  table_.Clear();
  // A pending pointer answer would carry window ids of the previous owner, so the question is
  // cancelled.
  Bus::Drop(bus_->pointerCall);
  if (*newOwner == '\0') {
    Bus::Drop(bus_->listCall);
    owner_.clear();
    Become(Status::NoExtension, "it left the session bus");
    return;
  }
  // Someone else now holds the name: the list is asked for again, which sets Waiting until it
  // arrives.
  ListWindows();
}

bool Bridge::Send(const char* member, std::uint64_t id) {
  sd_bus_message* call = nullptr;
  int result = sd_bus_message_new_method_call(bus_->bus, &call, owner_.c_str(), protocol::kObjectPath,
                                              protocol::kInterface, member);
  if (result >= 0) result = sd_bus_message_append(call, "t", id);
  // No reply is expected, so sd-bus keeps no slot and no callback runs for it.
  if (result >= 0) result = sd_bus_message_set_expect_reply(call, 0);
  // Written at once when the socket takes it; else queued for Dispatch().
  if (result >= 0) result = sd_bus_send(bus_->bus, call, nullptr);
  sd_bus_message_unref(call);
  return result >= 0;
}

bool Bridge::RequestClose(Handle handle) {
  // Lookup is dereferenced only after table_.Closable has accepted the handle; the request carries
  // GNOME's own window id.
  if (status_ != Status::Ready || !table_.Closable(handle)) return false;
  return Send(protocol::kCloseWindow.name, table_.Lookup(handle)->facts.id);
}

bool Bridge::RequestPointer() {
  if (status_ != Status::Ready) return false;
  // A question already on its way counts as sent.
  if (bus_->pointerCall != nullptr) return true;
  sd_bus_message* call = nullptr;
  int result = sd_bus_message_new_method_call(bus_->bus, &call, owner_.c_str(), protocol::kObjectPath,
                                              protocol::kInterface, protocol::kGetPointer.name);
  if (result >= 0) {
    result = sd_bus_call_async(bus_->bus, &bus_->pointerCall, call, BusCallbacks::Pointer, this,
                               kPointerTimeoutUs);
  }
  sd_bus_message_unref(call);
  return result >= 0;
}

void Bridge::OnPointer(sd_bus_message* reply) {
  Bus::Drop(bus_->pointerCall);
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint64_t id = 0;
  // Errors and time-outs leave pointer_ untouched, serial included, so callers see no new answer.
  if (sd_bus_message_is_method_error(reply, nullptr) ||
      sd_bus_message_read(reply, protocol::kGetPointer.out, &x, &y, &id) < 0) {
    return;
  }
  // Window id 0 means no window; any other id maps to a handle through the table. The serial grows
  // by one per good answer, for example from 3 to 4.
  pointer_ = {x, y, id != 0 ? table_.HandleOf(id) : 0, pointer_.serial + 1};
}

}  // namespace platform::gnome
