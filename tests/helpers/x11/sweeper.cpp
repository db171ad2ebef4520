// quillfen_sweeper [--appearance | --appearance-only] [rule-file]
// The program's sweeps without its window: Form1 on a view that shows
// nothing. By default one sweep every 500 ms, as Timer2 does; --appearance
// adds the extra sweep when a top-level window appears or changes its title,
// --appearance-only runs that one alone. The backend's events are handled as
// they come. The rule file defaults to config.ini beside the executable.
// Prints "ready <rule file>" once connected; SIGTERM or SIGINT ends it
// cleanly (exit 0); losing the display ends it with 2.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "mainwindow/form1.h"
#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "tests/helpers/sweeper_view.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the wait in poll() ends at once.
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kTickInterval = std::chrono::milliseconds(500);

  helpers::SweepModes modes;
  std::string ruleFile = rules::RuleFileName();
  for (int i = 1; i < argc; ++i) {
    if (!helpers::ParseSweepMode(argv[i], &modes)) ruleFile = argv[i];
  }
  InstallStopHandlers();
  if (!platform::OpenDesktop()) {
    std::fprintf(stderr, "sweeper: cannot open the display\n");
    return 1;
  }
  helpers::SweeperView view;
  std::optional<Clock::time_point> appearanceDue;
  view.startAppearanceTimer = [&appearanceDue](int milliseconds) {
    appearanceDue = Clock::now() + std::chrono::milliseconds(milliseconds);
  };
  long ticks = 0;
  {
    mainwindow::Form1 form(view);
    form.Form_Load(ruleFile);
    if (!modes.appearance) platform::WatchTopLevelChanges(nullptr, nullptr);
    std::printf("ready %s\n", form.Settings.Path().c_str());
    std::fflush(stdout);

    auto nextTick = Clock::now() + kTickInterval;
    while (!stopRequested && platform::DesktopAlive()) {
      std::optional<Clock::time_point> due = appearanceDue;
      if (modes.tick) due = due ? std::min(*due, nextTick) : nextTick;
      int wait = -1;
      if (due) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
        wait = static_cast<int>(std::max<long long>(0, left.count()));
      }
      pollfd watched{platform::DesktopEventFd(), POLLIN, 0};
      poll(&watched, 1, wait);
      platform::PumpDesktopEvents();
      const auto now = Clock::now();
      if (modes.tick && now >= nextTick) {
        form.Timer2_Timer();
        ++ticks;
        nextTick += kTickInterval;
        // A stall (a stopped process, a slow server) must not cause a burst
        // of catch-up ticks.
        if (nextTick < Clock::now()) nextTick = Clock::now() + kTickInterval;
      }
      if (appearanceDue && now >= *appearanceDue) {
        appearanceDue.reset();
        form.AppearanceTimer_Timer();
      }
    }
  }
  const bool lostDisplay = !stopRequested;
  platform::CloseDesktop();
  std::printf("stopped after %ld ticks%s\n", ticks, lostDisplay ? " (display lost)" : "");
  return lostDisplay ? 2 : 0;
}
