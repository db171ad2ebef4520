// quillfen_gnome_sweeper [--rules FILE] [--native-only] [--wait-ms MS]
// The rule sweep against GNOME Shell's windows, through platform/gnome alone:
// every 500 ms, and at once when a window appears or changes its class or
// title, each rule of FILE is looked up (class = WM_CLASS or app_id) and the
// window found is asked to close, one request per rule per tick, "," ending
// the tick, as the program's sweep does. --native-only leaves XWayland
// windows out of the lookups.
//
// Waits up to MS (default 20000) for the window bridge extension, printing
// "notice: <line>" for what the library says meanwhile, then prints
// "ready <window count>", or "unavailable: <status>" and exits 3. Then:
//   close <handle> <epoch ms> <class>\t<title>   a sweep asked one to close
//   gone <handle> <microseconds since the request>
//   own-close-request                           the helper's own window was asked
// Commands on stdin, one a line (a field "*" is a wildcard):
//   list                       "window <handle> id=.. pid=.. x11=.. own=..
//                               <class>\t<title>" per window in lookup order,
//                               then "end"
//   find\tCLASS\tTITLE[\tnative] "found <handle>"
//   close HANDLE               "requested <handle> <1|0>"
//   setenv NAME VALUE          for what follows (DISPLAY, XAUTHORITY of an
//                              XWayland that started after this helper)
//   own-window CLASS\tTITLE    maps an X11 window of this process:
//                              "own-window <X id>"
//   pointer                    "pointer <x> <y> <handle>"
//   move X Y                   moves the pointer there (mutter's remote
//                              desktop): "moved <x> <y>"
//   key KEYSYM                 taps a key: "key <keysym>"
//   press / release            the left button: "pressed" / "released"
//   scan STEP WIDTH HEIGHT     moves the pointer over a grid; per window
//                              found "area <handle> <left> <top> <right>
//                              <bottom>" (bounds of its points), then
//                              "scan-end <points over no window>"
// SIGTERM, SIGINT or the end of stdin end it (exit 0); a lost bus ends it
// with 2.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../native_sweeper.h"
#include "../stdin_lines.h"
#include "own_window.h"
#include "platform/gnome/bridge.h"
#include "remote_input.h"
#include "rules/rule_store.h"
#include "settings/ini_file.h"

namespace {

using helpers::Clock;
using platform::gnome::Bridge;
using platform::gnome::Handle;
using platform::gnome::Reach;
using platform::gnome::Status;

// Waits for the bus and handles it until `done` holds or the deadline passes.
template <typename Done>
bool PumpUntil(Bridge& bridge, std::chrono::milliseconds timeout, Done done) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || bridge.status() == Status::BusLost) return false;
    pollfd readable{bridge.fd(), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    bridge.Dispatch();
  }
  return true;
}

class Sweeper {
 public:
  Sweeper(Bridge& bridge, Reach reach) : bridge_(bridge), reach_(reach) {}

  void Sweep(settings::cInifile& Settings) {
    helpers::SweepRules(Settings, [this](const std::string* wmClass, const std::string* title) {
      const Handle found = bridge_.table().Find(wmClass, title, reach_);
      if (found != 0) RequestClose(found, /*announce=*/true);
    });
  }

  bool RequestClose(Handle handle, bool announce) {
    const platform::gnome::Window* window = bridge_.table().Lookup(handle);
    if (window == nullptr || !bridge_.RequestClose(handle)) return false;
    if (announce) {
      std::printf("close %d %lld %s\t%s\n", handle, helpers::EpochMs(), window->facts.wmClass.c_str(),
                  window->facts.title.c_str());
    }
    closeTimes_.Requested(handle);
    return true;
  }

  void ReportGone() {
    closeTimes_.ReportGone([this](Handle handle) { return bridge_.table().Lookup(handle) != nullptr; });
  }

  void Command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "list") {
      List();
    } else if (const helpers::FindCommand find(line); find.valid) {
      const bool native = !find.more.empty() && find.more[0] == "native";
      std::printf("found %d\n", bridge_.table().Find(find.Class(), find.Title(), native ? Reach::NativeOnly : reach_));
    } else if (verb == "close") {
      Handle handle = 0;
      words >> handle;
      std::printf("requested %d %d\n", handle, RequestClose(handle, false) ? 1 : 0);
    } else if (verb == "setenv") {
      std::string name;
      std::string value;
      words >> name >> value;
      setenv(name.c_str(), value.c_str(), 1);
      std::printf("setenv %s\n", name.c_str());
    } else if (verb == "own-window") {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) return;
      const std::string className = line.substr(verb.size() + 1, tab - verb.size() - 1);
      std::printf("own-window %u\n", ownWindow_.Open(className, line.substr(tab + 1)));
    } else if (verb == "pointer") {
      const auto sample = AskPointer();
      std::printf("pointer %d %d %d\n", sample.x, sample.y, sample.window);
    } else if (verb == "move") {
      int x = 0;
      int y = 0;
      words >> x >> y;
      if (MovePointer(x, y)) std::printf("moved %d %d\n", x, y);
    } else if (verb == "key") {
      unsigned keysym = 0;
      words >> std::hex >> keysym;
      if (Input() && input_->TapKey(keysym)) std::printf("key %x\n", keysym);
    } else if (verb == "press" || verb == "release") {
      const bool press = verb == "press";
      if (Input() && input_->SetButton(press)) std::printf("%s\n", press ? "pressed" : "released");
    } else if (verb == "scan") {
      int step = 0;
      int width = 0;
      int height = 0;
      words >> step >> width >> height;
      if (step > 0) Scan(step, width, height);
    }
  }

  int ownWindowFd() const { return ownWindow_.fd(); }
  void CheckOwnWindow() {
    for (int n = ownWindow_.TakeCloseRequests(); n > 0; --n) std::printf("own-close-request\n");
  }

 private:
  void List() {
    for (const platform::gnome::Window* w : bridge_.table().InOrder()) {
      std::printf("window %d id=%llu pid=%u x11=0x%x own=%d %s\t%s\n", w->handle,
                  static_cast<unsigned long long>(w->facts.id), w->facts.pid, w->facts.x11Window,
                  w->ownProcess ? 1 : 0, w->facts.wmClass.c_str(), w->facts.title.c_str());
    }
    std::printf("end\n");
  }

  platform::gnome::PointerSample AskPointer() {
    const std::uint64_t before = bridge_.pointer().serial;
    bridge_.RequestPointer();
    PumpUntil(bridge_, std::chrono::milliseconds(3000), [&] { return bridge_.pointer().serial != before; });
    return bridge_.pointer();
  }

  helpers::RemoteInput* Input() {
    if (input_ != nullptr) return input_.get();
    auto input = std::make_unique<helpers::RemoteInput>();
    if (!input->Start()) {
      std::printf("input-error %s\n", input->error().c_str());
      return nullptr;
    }
    input_ = std::move(input);
    return input_.get();
  }

  // The virtual pointer moves relatively and its motion reaches the shell
  // after the call returns: one motion, then ask until GNOME reports it
  // there (a second motion could overshoot).
  bool MovePointer(int x, int y) {
    if (Input() == nullptr) return false;
    auto sample = AskPointer();
    if (sample.x == x && sample.y == y) return true;
    if (!input_->MovePointerBy(x - sample.x, y - sample.y)) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while ((sample.x != x || sample.y != y) && Clock::now() < deadline) {
      usleep(2000);
      sample = AskPointer();
    }
    if (sample.x == x && sample.y == y) return true;
    std::printf("move-error at %d %d\n", sample.x, sample.y);
    return false;
  }

  void Scan(int step, int width, int height) {
    struct Area {
      int left, top, right, bottom;
    };
    std::map<Handle, Area> areas;
    int nowhere = 0;
    for (int y = step / 2; y < height; y += step) {
      for (int x = step / 2; x < width; x += step) {
        if (!MovePointer(x, y)) return;
        const Handle under = AskPointer().window;
        if (under == 0) {
          ++nowhere;
          continue;
        }
        auto [it, added] = areas.try_emplace(under, Area{x, y, x, y});
        Area& area = it->second;
        area = {std::min(area.left, x), std::min(area.top, y), std::max(area.right, x),
                std::max(area.bottom, y)};
      }
    }
    for (const auto& [handle, a] : areas)
      std::printf("area %d %d %d %d %d\n", handle, a.left, a.top, a.right, a.bottom);
    std::printf("scan-end %d\n", nowhere);
  }

  Bridge& bridge_;
  Reach reach_;
  helpers::CloseTimes<Handle> closeTimes_;
  helpers::OwnWindow ownWindow_;
  std::unique_ptr<helpers::RemoteInput> input_;
};

void SayNotice(Bridge& bridge) {
  const std::string notice = bridge.TakeNotice();
  if (!notice.empty()) std::printf("notice: %s\n", notice.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string ruleFile;
  Reach reach = Reach::All;
  int waitMs = 20000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rules") == 0 && i + 1 < argc) {
      ruleFile = argv[++i];
    } else if (std::strcmp(argv[i], "--native-only") == 0) {
      reach = Reach::NativeOnly;
    } else if (std::strcmp(argv[i], "--wait-ms") == 0 && i + 1 < argc) {
      waitMs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "quillfen_gnome_sweeper: bad arguments (see the source's header)\n");
      return 64;
    }
  }
  helpers::StopOnSignals();
  setvbuf(stdout, nullptr, _IOLBF, 0);

  Bridge bridge;
  bridge.Open();
  PumpUntil(bridge, std::chrono::milliseconds(waitMs), [&] {
    SayNotice(bridge);
    const Status status = bridge.status();
    return status == Status::Ready || status == Status::NoSessionBus || status == Status::BusLost;
  });
  SayNotice(bridge);
  if (bridge.status() != Status::Ready) {
    std::printf("unavailable: %s\n", platform::gnome::StatusName(bridge.status()));
    return 3;
  }
  bridge.table().TakeNews();
  settings::cInifile Settings;
  if (!ruleFile.empty()) rules::OpenRuleStore(Settings, ruleFile);
  std::printf("ready %zu\n", bridge.table().size());

  Sweeper sweeper(bridge, reach);
  helpers::SweepTicks ticks;
  std::string pending;
  bool stdinOpen = true;
  while (!helpers::stopRequested && stdinOpen && bridge.status() != Status::BusLost) {
    pollfd watched[3] = {
        {bridge.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {sweeper.ownWindowFd(), POLLIN, 0}};
    poll(watched, 3, ticks.WaitMs());
    bridge.Dispatch();
    SayNotice(bridge);
    sweeper.ReportGone();
    sweeper.CheckOwnWindow();
    if (watched[1].revents != 0) {
      const auto command = [&sweeper](const std::string& line) { sweeper.Command(line); };
      stdinOpen = helpers::ReadStdinLines(pending, command);
    }
    const bool news = bridge.table().TakeNews();
    const bool tick = ticks.Take();
    if (!ruleFile.empty() && (news || tick)) sweeper.Sweep(Settings);
  }
  const bool lost = bridge.status() == Status::BusLost;
  bridge.Close();
  return lost ? 2 : 0;
}
