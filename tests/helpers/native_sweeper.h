#pragma once
// What the sweeper helpers of the native window tables (platform/wayland's
// and platform/gnome's) share: stopping on a signal, the program's sweep
// (every rule looked up, one close request per rule per tick, "," ending the
// tick) on the 500 ms tick and on news, the time from each close request to
// the window gone, and the "find" command's fields.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/common/names.h"
#include "rules/rule_store.h"
#include "settings/ini_file.h"

namespace helpers {

using Clock = std::chrono::steady_clock;

inline volatile sig_atomic_t stopRequested = 0;

// SIGTERM and SIGINT set stopRequested; the helper's loop ends then.
inline void StopOnSignals() {
  struct sigaction action {};
  action.sa_handler = [](int) { stopRequested = 1; };
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

inline long long EpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Timer2: a tick every 500 ms; a loop that fell behind does not catch up in
// a burst.
class SweepTicks {
 public:
  // How long poll() may wait for the next tick.
  int WaitMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  // True once the tick is due, and then the next one is scheduled.
  bool Take() {
    const auto now = Clock::now();
    if (now < next_) return false;
    next_ += kInterval;
    if (next_ < now) next_ = now + kInterval;
    return true;
  }

 private:
  static constexpr auto kInterval = std::chrono::milliseconds(500);
  Clock::time_point next_ = Clock::now() + kInterval;
};

// One tick of the program's sweep: each rule, folded, to `lookUpAndClose`
// (class, title; nullptr for a wildcard side), in slot order up to the
// first "," slot.
template <typename LookUpAndClose>
void SweepRules(settings::cInifile& Settings, LookUpAndClose&& lookUpAndClose) {
  rules::WalkRules(Settings, [&](const rules::CloseRule& rule) {
    const bool anyClass = rule.className.empty();
    const bool anyTitle = rule.windowTitle.empty();
    if (anyClass && anyTitle) return false;
    const std::string foldedClass = platform::FoldCase(rule.className);
    const std::string foldedTitle = platform::FoldCase(rule.windowTitle);
    lookUpAndClose(anyClass ? nullptr : &foldedClass, anyTitle ? nullptr : &foldedTitle);
    return true;
  });
}

// The close requests sent and when: "gone <handle> <microseconds since the
// request>" once the window has left the table.
template <typename Handle>
class CloseTimes {
 public:
  void Requested(Handle handle) { requested_.try_emplace(handle, Clock::now()); }

  // `listed(handle)`: whether the table still lists the window.
  template <typename Listed>
  void ReportGone(Listed&& listed) {
    for (auto it = requested_.begin(); it != requested_.end();) {
      if (listed(it->first)) {
        ++it;
        continue;
      }
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - it->second);
      std::printf("gone %d %lld\n", it->first, static_cast<long long>(us.count()));
      it = requested_.erase(it);
    }
  }

 private:
  std::map<Handle, Clock::time_point> requested_;
};

// "find\tCLASS\tTITLE[\tMORE...]": the class and title folded, "*" a
// wildcard (a null pointer from Class()/Title()), the fields after them in
// `more`. Valid when both fields are there.
struct FindCommand {
  explicit FindCommand(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', begin);
      fields.push_back(line.substr(begin, tab - begin));
      if (tab == std::string::npos) break;
      begin = tab + 1;
    }
    valid = fields.size() >= 3 && fields[0] == "find";
    if (!valid) return;
    anyClass = fields[1] == "*";
    anyTitle = fields[2] == "*";
    foldedClass = platform::FoldCase(fields[1]);
    foldedTitle = platform::FoldCase(fields[2]);
    more.assign(fields.begin() + 3, fields.end());
  }
  const std::string* Class() const { return anyClass ? nullptr : &foldedClass; }
  const std::string* Title() const { return anyTitle ? nullptr : &foldedTitle; }

  bool valid = false;
  bool anyClass = false;
  bool anyTitle = false;
  std::string foldedClass;
  std::string foldedTitle;
  std::vector<std::string> more;
};

}  // namespace helpers
