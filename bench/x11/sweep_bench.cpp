// One sweep tick of 1001 rules that match nothing, on the display in $DISPLAY
// (run_bench.sh starts Xvfb with 200 managed windows), and the lookups alone.
// The rule file is written to the folder named by $QUILLFEN_BENCH_DIR. On
// Wayland the Linux desktop composes the native sources with X11 (the
// composed_tick.sh scripts of bench/wayland and bench/gnome): with
// $QUILLFEN_BENCH_PROBE set to the class of a native window, a run whose
// desktop does not list that window fails rather than measure X11 alone.
#include <benchmark/benchmark.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/desktop.h"
#include "rules/rule_store.h"
#include "rules/sweep.h"
#include "settings/ini_file.h"

namespace {

constexpr int kRules = 1001;

std::string RuleText(int slot) { return "NoSuchClass" + std::to_string(slot) + ",No such title"; }

std::string WriteRuleFile() {
  const char* folder = std::getenv("QUILLFEN_BENCH_DIR");
  const std::string path = std::string(folder ? folder : "/tmp") + "/config.ini";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "[Quillfen]\r\n";
    for (int slot = 0; slot < kRules; ++slot) file << slot << '=' << RuleText(slot) << "\r\n";
  }
  // The settings layer rereads a file changed in the last two seconds on
  // every access; a user's rule file is older than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  return path;
}

// Opens the desktop and hears what it has to say for a moment, as the
// program's event loop would: a native source lists its windows from the
// answers it reads. False, with the run skipped, when something is missing.
bool OpenSettledDesktop(benchmark::State& state) {
  if (!platform::OpenDesktop()) {
    state.SkipWithError("no display");
    return false;
  }
  static bool settled = false;  // once a process: repetitions reuse the desktop
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(settled ? 0 : 1);
  settled = true;
  while (std::chrono::steady_clock::now() < end) {
    pollfd readable{platform::DesktopEventFd(), POLLIN, 0};
    poll(&readable, 1, 50);
    platform::PumpDesktopEvents();
  }
  const char* probe = std::getenv("QUILLFEN_BENCH_PROBE");
  if (probe != nullptr && platform::FindWindowA(probe, nullptr) == 0) {
    state.SkipWithError("the desktop lists no window of the probe class");
    return false;
  }
  return true;
}

void BM_SweepTick1001Rules(benchmark::State& state) {
  if (!OpenSettledDesktop(state)) return;
  settings::cInifile Settings;
  rules::OpenRuleStore(Settings, WriteRuleFile());
  rules::SweepTick(Settings);  // the first tick builds the window table
  for (auto _ : state) rules::SweepTick(Settings);
}
BENCHMARK(BM_SweepTick1001Rules)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The lookups of one tick without the rule file: what the backend costs.
void BM_FindWindow1001Times(benchmark::State& state) {
  if (!OpenSettledDesktop(state)) return;
  std::string classes[kRules];
  for (int slot = 0; slot < kRules; ++slot) classes[slot] = "NoSuchClass" + std::to_string(slot);
  platform::FindWindowA(classes[0].c_str(), "No such title");
  for (auto _ : state) {
    for (const std::string& className : classes) {
      benchmark::DoNotOptimize(platform::FindWindowA(className.c_str(), "No such title"));
    }
  }
}
BENCHMARK(BM_FindWindow1001Times)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// One full rescan of the server, for comparison with a search by another
// program: what a tick would cost without the event-kept table.
void BM_FindWindowAfterChange(benchmark::State& state) {
  if (!platform::OpenDesktop()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    platform::CloseDesktop();
    platform::OpenDesktop();
    state.ResumeTiming();
    benchmark::DoNotOptimize(platform::FindWindowA("NoSuchClass", nullptr));
  }
}
BENCHMARK(BM_FindWindowAfterChange)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
