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
//   close <handle> <epoch ms> <app_id>\t<title>   a sweep asked one to close
//   gone <handle> <microseconds since the request>
// Commands on stdin, one a line (a field "*" is a wildcard):
//   list                  "toplevel <handle> pid=.. active=.. minimized=..
//                          own=.. mirror=.. <app_id>\t<title>" per toplevel
//                          in lookup order, then "end"
//   find\tAPP_ID\tTITLE   "found <handle>" (0 when none)
//   close HANDLE          "requested <handle> <1|0>"
//   activation            "activation <handle> <serial>"
// SIGTERM, SIGINT or the end of stdin end it (exit 0); the compositor going
// away ends it with 2.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/wayland/connection.h"
#include "platform/x11/text.h"
#include "rules/rule_store.h"
#include "settings/ini_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::wayland::Handle;

volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

long long EpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class Sweeper {
 public:
  explicit Sweeper(platform::wayland::Connection& connection) : connection_(connection) {}

  void Sweep(settings::cInifile& Settings) {
    rules::WalkRules(Settings, [this](const rules::CloseRule& rule) {
      const bool anyClass = rule.className.empty();
      const bool anyTitle = rule.windowTitle.empty();
      if (anyClass && anyTitle) return false;
      const std::string appId = platform::x11::FoldCase(rule.className);
      const std::string title = platform::x11::FoldCase(rule.windowTitle);
      const Handle found = connection_.table().Find(anyClass ? nullptr : &appId, anyTitle ? nullptr : &title);
      if (found != 0) RequestClose(found, /*announce=*/true);
      return true;
    });
  }

  bool RequestClose(Handle handle, bool announce) {
    const platform::wayland::Toplevel* toplevel = connection_.table().Lookup(handle);
    if (toplevel == nullptr || !connection_.RequestClose(handle)) return false;
    if (announce) {
      std::printf("close %d %lld %s\t%s\n", handle, EpochMs(), toplevel->facts.appId.c_str(),
                  toplevel->facts.title.c_str());
    }
    requested_.try_emplace(handle, Clock::now());
    return true;
  }

  // Reports the toplevels asked to close that are gone now.
  void ReportGone() {
    for (auto it = requested_.begin(); it != requested_.end();) {
      if (connection_.table().Lookup(it->first) != nullptr) {
        ++it;
        continue;
      }
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - it->second);
      std::printf("gone %d %lld\n", it->first, static_cast<long long>(us.count()));
      it = requested_.erase(it);
    }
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
    } else if (line.rfind("find\t", 0) == 0) {
      const std::size_t tab = line.find('\t', 5);
      if (tab == std::string::npos) return;
      const std::string appId = line.substr(5, tab - 5);
      const std::string title = line.substr(tab + 1);
      const std::string foldedAppId = platform::x11::FoldCase(appId);
      const std::string foldedTitle = platform::x11::FoldCase(title);
      std::printf("found %d\n", table.Find(appId == "*" ? nullptr : &foldedAppId,
                                           title == "*" ? nullptr : &foldedTitle));
    } else if (line.rfind("close ", 0) == 0) {
      const Handle handle = static_cast<Handle>(std::strtol(line.c_str() + 6, nullptr, 0));
      std::printf("requested %d %d\n", handle, RequestClose(handle, false) ? 1 : 0);
    } else if (line == "activation") {
      const auto activation = table.LastActivation();
      std::printf("activation %d %llu\n", activation.handle,
                  static_cast<unsigned long long>(activation.serial));
    }
  }

 private:
  platform::wayland::Connection& connection_;
  std::map<Handle, Clock::time_point> requested_;
};

// Complete lines read so far go to `sweeper`; false at the end of input.
bool ReadCommands(std::string& pending, Sweeper& sweeper) {
  char chunk[1024];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got <= 0) return false;
  pending.append(chunk, static_cast<std::size_t>(got));
  std::size_t end;
  while ((end = pending.find('\n')) != std::string::npos) {
    sweeper.Command(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ruleFile;
  std::vector<platform::wayland::XIdentity> identities;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rules") == 0 && i + 1 < argc) {
      ruleFile = argv[++i];
    } else if (std::strcmp(argv[i], "--x-identity") == 0 && i + 2 < argc) {
      identities.push_back({platform::x11::FoldCase(argv[i + 1]), platform::x11::FoldCase(argv[i + 2])});
      i += 2;
    } else {
      std::fprintf(stderr, "quillfen_wl_sweeper: bad arguments (see the source's header)\n");
      return 64;
    }
  }
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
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
  constexpr auto kTickInterval = std::chrono::milliseconds(500);
  auto nextTick = Clock::now() + kTickInterval;
  std::string pending;
  bool stdinOpen = true;
  while (!stopRequested && stdinOpen && connection.Alive()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
    pollfd watched[2] = {{connection.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    poll(watched, 2, wait.count() > 0 ? static_cast<int>(wait.count()) : 0);
    connection.Dispatch();
    sweeper.ReportGone();
    if (watched[1].revents != 0) stdinOpen = ReadCommands(pending, sweeper);
    const bool news = connection.table().TakeNews();
    if (ruleFile.empty()) continue;
    if (news || Clock::now() >= nextTick) sweeper.Sweep(Settings);
    if (Clock::now() >= nextTick) {
      nextTick += kTickInterval;
      if (nextTick < Clock::now()) nextTick = Clock::now() + kTickInterval;
    }
  }
  const bool lost = !connection.Alive();
  connection.Close();
  return lost ? 2 : 0;
}
