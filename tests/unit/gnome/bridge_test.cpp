// Bridge against a stand-in for the extension on a private session bus: the
// states the real shell seldom shows (the extension missing, leaving,
// replaced; a stranger's signals) and where requests go.
#include "platform/gnome/bridge.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gnome/bridge_protocol.h"

namespace platform::gnome {
namespace {

namespace p = protocol;
// Pid handed to every Bridge here as its own; window 3 of kWindows carries it, so that window is
// listed but RequestClose on it must be refused.
constexpr std::uint32_t kOwnPid = 4242;

// The extension's side, with sd-bus: serves a fixed list and records what it
// is asked.
class FakeExtension {
 public:
  // Only keeps the list to serve; nothing touches the bus until Start.
  explicit FakeExtension(std::vector<WindowFacts> windows) : windows_(std::move(windows)) {}
  // Stop runs here as well as from TearDown; a second run is harmless because each sd-bus unref
  // accepts null and returns null, leaving both pointers null.
  ~FakeExtension() { Stop(); }

  // Order matters: the object is exported before the well-known name is requested, so once the
  // bridge sees the name owned, ListWindows already answers. A failed ASSERT returns from Start
  // early and fails the test.
  void Start() {
    ASSERT_GE(sd_bus_open_user(&bus_), 0);
    ASSERT_GE(sd_bus_add_object_vtable(bus_, &slot_, p::kObjectPath, p::kInterface, kVtable, this), 0);
    ASSERT_GE(sd_bus_request_name(bus_, p::kBusName, 0), 0);
  }
  // Closing the connection makes the bus drop the well-known name, which the bridge sees as the
  // extension leaving. Flushing first sends whatever is still queued.
  void Stop() {
    slot_ = sd_bus_slot_unref(slot_);
    bus_ = sd_bus_flush_close_unref(bus_);
  }
  // Drains every queued message: sd_bus_process returns more than zero while it handled something,
  // zero when idle and negative on error, and each of those ends the loop. After Stop it does
  // nothing.
  void Process() {
    if (bus_ != nullptr) {
      while (sd_bus_process(bus_, nullptr) > 0) {
      }
    }
  }
  // A stopped fake reports -1, and poll skips negative descriptors, so Pump can keep listing
  // stopped fakes.
  int fd() const { return bus_ != nullptr ? sd_bus_get_fd(bus_) : -1; }

  // The member's `in` string is the signal's type signature, so the arguments must match it in
  // number and type; the kWindowOpened call below passes a uint64, two strings and two unsigned
  // values.
  template <typename... Args>
  void Emit(const p::Member& member, Args... args) {
    ASSERT_GE(sd_bus_emit_signal(bus_, p::kObjectPath, p::kInterface, member.name, member.in, args...), 0);
  }

  // Ids from CloseWindow calls, in arrival order.
  std::vector<std::uint64_t> closeRequests;
  // Set by each ListWindows call; the stranger in the signal test addresses its look-alike signal
  // to this name.
  std::string client;  // the unique name that asked for the list
  // Id returned by GetPointer, next to its fixed coordinates 10 and 20.
  std::uint64_t windowUnderPointer = 0;

 private:
  // Builds the reply by hand as an array of (id, class, title, pid, x11Window) structs in the
  // order of windows_. sd_bus_send with a null bus sends on the message's own connection. The
  // reply is unreferenced once sent, and the send result becomes the handler's result.
  static int ListWindows(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<FakeExtension*>(data);
    self->client = sd_bus_message_get_sender(call);
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    sd_bus_message_open_container(reply, 'a', "(tssuu)");
    for (const WindowFacts& w : self->windows_) {
      sd_bus_message_append(reply, "(tssuu)", w.id, w.wmClass.c_str(), w.title.c_str(), w.pid, w.x11Window);
    }
    sd_bus_message_close_container(reply);
    const int sent = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return sent;
  }
  // Records the id and answers true for any id, listed or not.
  static int CloseWindow(sd_bus_message* call, void* data, sd_bus_error*) {
    std::uint64_t id = 0;
    sd_bus_message_read(call, "t", &id);
    static_cast<FakeExtension*>(data)->closeRequests.push_back(id);
    return sd_bus_reply_method_return(call, "b", 1);
  }
  // Answers x 10, y 20 and the id in windowUnderPointer; the bridge turns that id into a handle.
  static int GetPointer(sd_bus_message* call, void* data, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "iit", 10, 20,
                                      static_cast<FakeExtension*>(data)->windowUnderPointer);
  }
  // Declares only the three methods; Emit sends signals the table does not declare.
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("ListWindows", "", "a(tssuu)", ListWindows, 0),
      SD_BUS_METHOD("CloseWindow", "t", "b", CloseWindow, 0),
      SD_BUS_METHOD("GetPointer", "", "iit", GetPointer, 0),
      SD_BUS_VTABLE_END,
  };

  std::vector<WindowFacts> windows_;
  // Null before Start and after Stop; Process and fd test for this.
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
};

// Gives each test its own dbus-daemon, so tests can own the extension's name, drop it and replace
// it without touching the user's real session.
class BridgeTest : public ::testing::Test {
 protected:
  // Forks the daemon, then points DBUS_SESSION_BUS_ADDRESS at its socket so the fakes'
  // sd_bus_open_user and the bridge's Open connect there. The socket file appearing is taken as
  // the daemon listening; polls every 10 ms and fails the test after 10 s.
  void SetUp() override {
    // Keyed by pid, so test processes running side by side use separate sockets.
    dir_ = std::filesystem::temp_directory_path() / ("quillfen-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string socket = (dir_ / "bus").string();
    daemon_ = fork();
    if (daemon_ == 0) {
      const std::string address = "--address=unix:path=" + socket;
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", address.c_str(), nullptr);
      // Reached only if exec fails; _exit skips the atexit handlers the child copied from the test
      // process.
      _exit(127);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat st {};
    while (stat(socket.c_str(), &st) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "dbus-daemon did not start";
      usleep(10'000);
    }
  }
  // Clients close before the daemon is terminated; waitpid reaps it so no zombie is left, and the
  // directory with its socket is removed.
  void TearDown() override {
    bridge_.Close();
    for (FakeExtension* fake : fakes_) fake->Stop();
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }

  // owned_ keeps each fake alive until the fixture ends, and moving unique_ptrs when the vector
  // grows leaves earlier references valid. fakes_ is the plain list Pump and TearDown walk;
  // stopped fakes stay in it.
  FakeExtension& Fake(std::vector<WindowFacts> windows) {
    owned_.emplace_back(std::make_unique<FakeExtension>(std::move(windows)));
    fakes_.push_back(owned_.back().get());
    return *owned_.back();
  }

  // Runs both sides until `done` holds; false after five seconds.
  bool Pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The bridge's descriptor comes first, then one per fake. poll only waits at most 20 ms for
      // traffic; its result is not used, because every side is processed on each round anyway.
      std::vector<pollfd> fds{{bridge_.fd(), POLLIN, 0}};
      for (FakeExtension* fake : fakes_) fds.push_back({fake->fd(), POLLIN, 0});
      poll(fds.data(), fds.size(), 20);
      for (FakeExtension* fake : fakes_) fake->Process();
      bridge_.Dispatch();
    }
    return true;
  }
  bool PumpUntil(Status status) {
    return Pump([&] { return bridge_.status() == status; });
  }

  // Built with the fixture, before SetUp sets the bus address; each test calls Open only after
  // SetUp.
  Bridge bridge_{kOwnPid};

 private:
  std::filesystem::path dir_;
  pid_t daemon_ = -1;
  std::vector<std::unique_ptr<FakeExtension>> owned_;
  std::vector<FakeExtension*> fakes_;
};

// Window 2 has an X11 id, so it is an XWayland window; window 3 has kOwnPid, so it is Quillfen's
// own.
const std::vector<WindowFacts> kWindows = {
    {1, "org.example.Editor", "Notes", 100, 0},
    {2, "XTerm", "xterm", 101, 0x400001},
    {3, "Quillfen", "Quillfen V1.00", kOwnPid, 0x600002},
};

// Open does not fail while nobody owns the name: it starts out Waiting, turns NoExtension with one
// notice, and turns Ready on its own once a fake takes the name, without a second Open.
TEST_F(BridgeTest, SaysOnceThatTheExtensionIsMissingAndPicksItUpWhenItComes) {
  EXPECT_EQ(bridge_.Open(), Status::Waiting);
  ASSERT_TRUE(PumpUntil(Status::NoExtension));
  EXPECT_NE(bridge_.TakeNotice().find("does not answer"), std::string::npos);
  EXPECT_EQ(bridge_.TakeNotice(), "");
  EXPECT_FALSE(bridge_.RequestPointer());
  EXPECT_EQ(bridge_.table().size(), 0u);

  Fake(kWindows).Start();
  ASSERT_TRUE(PumpUntil(Status::Ready));
  EXPECT_EQ(bridge_.table().size(), 3u);
  EXPECT_EQ(bridge_.TakeNotice(), "");
  EXPECT_TRUE(bridge_.table().TakeNews());
}

TEST_F(BridgeTest, SignalsKeepTheTableCurrentAndAStrangersAreIgnored) {
  FakeExtension& fake = Fake(kWindows);
  fake.Start();
  bridge_.Open();
  ASSERT_TRUE(PumpUntil(Status::Ready));
  const WindowTable& table = bridge_.table();
  const Handle editor = table.HandleOf(1);

  fake.Emit(p::kWindowOpened, std::uint64_t{4}, "org.example.New", "新窗口", 102u, 0u);
  fake.Emit(p::kWindowChanged, std::uint64_t{1}, "org.example.Editor", "Notes (edited)");
  fake.Emit(p::kWindowClosed, std::uint64_t{2});
  // Signals arrive asynchronously, so this waits until both the opened id 4 and the closed id 2
  // are reflected.
  ASSERT_TRUE(Pump([&] { return table.HandleOf(4) != 0 && table.HandleOf(2) == 0; }));
  EXPECT_EQ(table.Lookup(editor)->facts.title, "Notes (edited)");
  fake.Emit(p::kWindowFocused, std::uint64_t{1});
  // Queries must be folded to lower case to match the class as GNOME sent it.
  const std::string editorClass = "org.example.editor";
  const std::string newClass = "org.example.new";
  ASSERT_TRUE(Pump([&] { return table.InOrder().front()->handle == editor; }));

  // Another program sends the bridge a look-alike signal, to it alone.
  sd_bus* stranger = nullptr;
  // A second connection has its own unique name, so its signal has the same path, interface and
  // member but a sender other than the name owner.
  ASSERT_GE(sd_bus_open_user(&stranger), 0);
  sd_bus_message* signal = nullptr;
  ASSERT_GE(
      sd_bus_message_new_signal(stranger, &signal, p::kObjectPath, p::kInterface, p::kWindowClosed.name), 0);
  sd_bus_message_append(signal, "t", std::uint64_t{1});
  // fake.client is the bridge's unique name, taken from its ListWindows call, so the signal
  // reaches the bridge alone.
  sd_bus_message_set_destination(signal, fake.client.c_str());
  ASSERT_GE(sd_bus_send(stranger, signal, nullptr), 0);
  sd_bus_message_unref(signal);
  // The bus answers only after it has routed what the stranger sent before.
  sd_bus_message* reply = nullptr;
  ASSERT_GE(sd_bus_call_method(stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetId", nullptr, &reply, ""),
            0);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(stranger);
  // The extension's own signal after it shows the stranger's was handled.
  fake.Emit(p::kWindowClosed, std::uint64_t{4});
  // The bridge reads its messages in arrival order, so once id 4 is gone the stranger's closing of
  // id 1 has been read too; the editor keeping its handle shows it was ignored.
  ASSERT_TRUE(Pump([&] { return table.HandleOf(4) == 0; }));
  EXPECT_EQ(table.HandleOf(1), editor);
  EXPECT_EQ(table.Find(&editorClass, nullptr), editor);
  // The class of window 4 vanished with it, so the query no longer matches.
  EXPECT_EQ(table.Find(&newClass, nullptr), 0);
}

TEST_F(BridgeTest, RequestsReachTheExtensionButNeverForOwnWindows) {
  FakeExtension& fake = Fake(kWindows);
  fake.windowUnderPointer = 2;
  fake.Start();
  bridge_.Open();
  ASSERT_TRUE(PumpUntil(Status::Ready));
  const WindowTable& table = bridge_.table();

  // Id 2 belongs to pid 101 and is closable; the call only queues the request, which reaches the
  // fake during Pump.
  EXPECT_TRUE(bridge_.RequestClose(table.HandleOf(2)));
  EXPECT_FALSE(bridge_.RequestClose(table.HandleOf(3)));  // Quillfen's own
  EXPECT_FALSE(bridge_.RequestClose(0));
  // A number in the range that was never handed out is refused like handle 0.
  EXPECT_FALSE(bridge_.RequestClose(kFirstHandle + 1000));
  EXPECT_TRUE(bridge_.RequestPointer());
  EXPECT_TRUE(bridge_.RequestPointer());  // one question at a time
  ASSERT_TRUE(Pump([&] { return !fake.closeRequests.empty() && bridge_.pointer().serial != 0; }));
  EXPECT_EQ(fake.closeRequests, std::vector<std::uint64_t>{2});
  const PointerSample& pointer = bridge_.pointer();
  EXPECT_EQ(pointer.x, 10);
  EXPECT_EQ(pointer.y, 20);
  // The id 2 from GetPointer comes back as the bridge's handle, not as the raw id.
  EXPECT_EQ(pointer.window, table.HandleOf(2));
  EXPECT_EQ(pointer.serial, 1u);
}

TEST_F(BridgeTest, AnExtensionThatLeavesIsForgottenAndItsSuccessorListedAfresh) {
  FakeExtension& first = Fake(kWindows);
  first.Start();
  bridge_.Open();
  ASSERT_TRUE(PumpUntil(Status::Ready));
  const Handle stale = bridge_.table().HandleOf(1);

  // Closing the fake's connection makes the bus drop the name; the bridge goes NoExtension,
  // empties its table, refuses the old handle and leaves a notice.
  first.Stop();
  ASSERT_TRUE(PumpUntil(Status::NoExtension));
  EXPECT_EQ(bridge_.table().size(), 0u);
  EXPECT_FALSE(bridge_.RequestClose(stale));
  EXPECT_NE(bridge_.TakeNotice(), "");

  // A restarted shell numbers its windows afresh: id 1 is another window.
  FakeExtension& second = Fake({{1, "org.example.Other", "Other", 200, 0}});
  second.Start();
  ASSERT_TRUE(PumpUntil(Status::Ready));
  const Handle fresh = bridge_.table().HandleOf(1);
  // The same GNOME id 1 gets a new handle, so a handle kept from the first extension cannot point
  // at the second's window.
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(bridge_.table().Lookup(fresh)->facts.title, "Other");
  EXPECT_TRUE(bridge_.RequestClose(fresh));
  ASSERT_TRUE(Pump([&] { return !second.closeRequests.empty(); }));
  // The request reaches only the owner of the name at that time.
  EXPECT_TRUE(first.closeRequests.empty());
}

// No fixture and no daemon: the address names a path that does not exist, so Open fails at once.
// setenv changes the environment for later tests in the process too.
TEST(BridgeWithoutBusTest, SaysSoOnceAndRefusesEverything) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillfen-bus", 1);
  Bridge bridge(kOwnPid);
  EXPECT_EQ(bridge.Open(), Status::NoSessionBus);
  EXPECT_EQ(bridge.fd(), -1);
  EXPECT_NE(bridge.TakeNotice().find("no D-Bus session bus"), std::string::npos);
  EXPECT_EQ(bridge.TakeNotice(), "");
  // Dispatch with no connection returns without effect.
  bridge.Dispatch();
  EXPECT_FALSE(bridge.RequestClose(kFirstHandle));
  EXPECT_FALSE(bridge.RequestPointer());
}

// The cases require a desktop list with an entry GNOME in any case, as the only entry or one of
// several split by colons ("GNOME-Flashback" is not one), and a non-empty WAYLAND_DISPLAY value.
TEST(GnomeSessionTest, GnomeOnWaylandIsToldByTheDesktopListAndTheDisplay) {
  struct Case {
    const char* desktop;
    const char* wayland;
    bool expected;
  };
  const Case cases[] = {
      {"GNOME", "wayland-0", true},
      {"ubuntu:GNOME", "wayland-0", true},
      {"GNOME-Classic:GNOME", "wayland-1", true},
      {"gnome", "wayland-0", true},
      {"GNOME", nullptr, false},  // GNOME on Xorg: the X11 backend sees everything
      {"GNOME", "", false},
      {"KDE", "wayland-0", false},
      {"GNOME-Flashback", "wayland-0", false},
      {"sway", "wayland-1", false},
      {nullptr, "wayland-0", false},
      {"", "wayland-0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsGnomeWayland(c.desktop, c.wayland), c.expected)
        << (c.desktop ? c.desktop : "(unset)") << " / " << (c.wayland ? c.wayland : "(unset)");
  }
}

}  // namespace
}  // namespace platform::gnome
