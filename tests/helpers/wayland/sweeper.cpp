// quillfen_wl_sweeper [--rules FILE] [--x-identity CLASS TITLE]...
// The rule sweep against native Wayland windows, through platform/wayland
// alone: every 500 ms, and at once when a toplevel appears or changes its
// app_id or title, each rule of FILE is looked up (class = app_id) and the
// window found is asked to close, one request per rule per tick, "," ending
// the tick, as the program's sweep does. --x-identity names an X top-level
// whose XWayland mirror must be left alone.
//
// Prints "ready <protocol> <toplevel count>" once the list is known, or
// "unavailable: <why>" and exits 3. Then, as things happen:
//   close <handle> <epoch ms> <news|tick> <app_id>\t<title>
//       a sweep asked one to close; "news" when the sweep ran because a
//       toplevel appeared or changed, "tick" for the 500 ms one
//   gone <handle> <microseconds since the request>
// Commands on stdin, one a line (a field "*" is a wildcard):
//   list                  "toplevel <handle> pid=.. active=.. minimized=..
//                          own=.. mirror=.. <app_id>\t<title>" per toplevel
//                          in lookup order, then "end"
//   find\tAPP_ID\tTITLE   "found <handle>" (0 when none)
//   close HANDLE          "requested <handle> <1|0>"
//   activation            "activation <handle> <serial>"
//   top X Y               "top <handle>": the window on top at that point
//                         by the compositor's stacking order (0 when none
//                         or where the protocol tells no places)
//   geometry HANDLE       "geometry <handle> <x> <y> <width> <height>", or
//                         "geometry <handle> none" where the protocol
//                         tells none (wlroots) or the handle names nothing
// SIGTERM, SIGINT or the end of stdin end it (exit 0); the compositor going
// away ends it with 2.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../native_sweeper.h"
#include "../stdin_lines.h"
#include "platform/common/names.h"
#include "platform/wayland/connection.h"
#include "rules/rule_store.h"
#include "settings/ini_file.h"

namespace {

using platform::wayland::Handle;

class Sweeper {
 public:
  explicit Sweeper(platform::wayland::Connection& connection) : connection_(connection) {}

  void Sweep(settings::cInifile& Settings, const char* reason) {
    helpers::SweepRules(Settings, [this, reason](const std::string* appId, const std::string* title) {
      const Handle found = connection_.table().Find(appId, title);
      if (found != 0) RequestClose(found, reason);
    });
  }

  // `reason` is printed with the request; nullptr prints nothing.
  bool RequestClose(Handle handle, const char* reason) {
    const platform::wayland::Toplevel* toplevel = connection_.table().Lookup(handle);
    if (toplevel == nullptr || !connection_.RequestClose(handle)) return false;
    if (reason != nullptr) {
      std::printf("close %d %lld %s %s\t%s\n", handle, helpers::EpochMs(), reason,
                  toplevel->facts.appId.c_str(), toplevel->facts.title.c_str());
    }
    closeTimes_.Requested(handle);
    return true;
  }

  // Reports the toplevels asked to close that are gone now.
  void ReportGone() {
    closeTimes_.ReportGone([this](Handle handle) { return connection_.table().Lookup(handle) != nullptr; });
  }

  void Command(const std::string& line) {
    const auto& table = connection_.table();
    if (line == "list") {
      for (const platform::wayland::Toplevel* t : table.InOrder()) {
        std::printf("toplevel %d pid=%u active=%d minimized=%d own=%d mirror=%d %s\t%s\n", t->handle,
                    t->facts.pid, t->facts.activated, t->facts.minimized, t->ownProcess, t->mirrorsX,
                    t->facts.appId.c_str(), t->facts.title.c_str());
      }
      std::printf("end\n");
    } else if (const helpers::FindCommand find(line); find.valid) {
      std::printf("found %d\n", table.Find(find.Class(), find.Title()));
    } else if (line.rfind("close ", 0) == 0) {
      const Handle handle = static_cast<Handle>(std::strtol(line.c_str() + 6, nullptr, 0));
      std::printf("requested %d %d\n", handle, RequestClose(handle, nullptr) ? 1 : 0);
    } else if (line.rfind("geometry ", 0) == 0) {
      const Handle handle = static_cast<Handle>(std::strtol(line.c_str() + 9, nullptr, 0));
      const platform::wayland::Toplevel* toplevel = table.Lookup(handle);
      if (toplevel == nullptr || !toplevel->facts.hasGeometry) {
        std::printf("geometry %d none\n", handle);
      } else {
        const auto& f = toplevel->facts;
        std::printf("geometry %d %d %d %d %d\n", handle, f.x, f.y, f.width, f.height);
      }
    } else if (line.rfind("top ", 0) == 0) {
      char* rest = nullptr;
      const long x = std::strtol(line.c_str() + 4, &rest, 10);
      const long y = std::strtol(rest, nullptr, 10);
      const platform::wayland::Toplevel* top =
          table.TopmostAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      std::printf("top %d\n", top != nullptr ? top->handle : 0);
    } else if (line == "activation") {
      const auto activation = table.LastActivation();
      std::printf("activation %d %llu\n", activation.handle,
                  static_cast<unsigned long long>(activation.serial));
    }
  }

 private:
  platform::wayland::Connection& connection_;
  helpers::CloseTimes<Handle> closeTimes_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string ruleFile;
  std::vector<platform::wayland::XIdentity> identities;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rules") == 0 && i + 1 < argc) {
      ruleFile = argv[++i];
    } else if (std::strcmp(argv[i], "--x-identity") == 0 && i + 2 < argc) {
      identities.push_back({platform::FoldCase(argv[i + 1]), platform::FoldCase(argv[i + 2])});
      i += 2;
    } else {
      std::fprintf(stderr, "quillfen_wl_sweeper: bad arguments (see the source's header)\n");
      return 64;
    }
  }
  helpers::StopOnSignals();
  setvbuf(stdout, nullptr, _IOLBF, 0);

  platform::wayland::Connection connection;
  const auto opened = connection.Open();
  if (opened != platform::wayland::OpenResult::Connected) {
    std::printf("unavailable: %s\n", platform::wayland::Describe(opened));
    return 3;
  }
  connection.table().SetXIdentities(identities);
  settings::cInifile Settings;
  if (!ruleFile.empty()) rules::OpenRuleStore(Settings, ruleFile);
  std::printf("ready %s %zu\n", platform::wayland::ProtocolName(connection.protocol()),
              connection.table().size());

  Sweeper sweeper(connection);
  helpers::SweepTicks ticks;
  std::string pending;
  bool stdinOpen = true;
  while (!helpers::stopRequested && stdinOpen && connection.Alive()) {
    pollfd watched[2] = {{connection.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    poll(watched, 2, ticks.WaitMs());
    connection.Dispatch();
    sweeper.ReportGone();
    if (watched[1].revents != 0) {
      const auto command = [&sweeper](const std::string& line) { sweeper.Command(line); };
      stdinOpen = helpers::ReadStdinLines(pending, command);
    }
    const bool news = connection.table().TakeNews();
    if (ruleFile.empty()) continue;
    const bool tick = ticks.Take();
    if (news || tick) sweeper.Sweep(Settings, tick ? "tick" : "news");
  }
  const bool lost = !connection.Alive();
  connection.Close();
  return lost ? 2 : 0;
}
