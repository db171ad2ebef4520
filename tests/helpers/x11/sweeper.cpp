// quillfen_sweeper [rule-file]
// The rule sweep without the main window: one SweepTick every 500 ms, as the
// program's Timer2 does, while the backend's events are handled as they come.
// The rule file defaults to config.ini beside the executable. Prints "ready
// <rule file>" once connected; SIGTERM or SIGINT ends it cleanly (exit 0);
// losing the display ends it with 2.
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>

#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "rules/sweep.h"
#include "settings/ini_file.h"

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

  InstallStopHandlers();
  settings::cInifile Settings;
  if (argc > 1) {
    rules::OpenRuleStore(Settings, argv[1]);
  } else {
    rules::OpenRuleStore(Settings);
  }
  if (!platform::OpenDesktop()) {
    std::fprintf(stderr, "sweeper: cannot open the display\n");
    return 1;
  }
  std::printf("ready %s\n", Settings.Path().c_str());
  std::fflush(stdout);

  long ticks = 0;
  auto nextTick = Clock::now() + kTickInterval;
  while (!stopRequested && platform::DesktopAlive()) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
    pollfd watched{platform::DesktopEventFd(), POLLIN, 0};
    poll(&watched, 1, wait.count() > 0 ? static_cast<int>(wait.count()) : 0);
    platform::PumpDesktopEvents();
    if (Clock::now() >= nextTick) {
      rules::SweepTick(Settings);
      ++ticks;
      nextTick += kTickInterval;
      // A stall (a stopped process, a slow server) must not cause a burst of
      // catch-up ticks.
      if (nextTick < Clock::now()) nextTick = Clock::now() + kTickInterval;
    }
  }
  const bool lostDisplay = !stopRequested;
  platform::CloseDesktop();
  std::printf("stopped after %ld ticks%s\n", ticks, lostDisplay ? " (display lost)" : "");
  return lostDisplay ? 2 : 0;
}
