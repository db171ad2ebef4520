// The sweep's walk over a full rule list through one cInifile: 1001 slots,
// each read twice. With a file that has not changed for a while the parsed
// copy is trusted; a file modified in the last seconds is re-checked on every
// read, which is the worst case a walk meets.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "rule_file.h"
#include "settings/code_page.h"
#include "settings/file_access.h"
#include "settings/ini_file.h"

namespace {

class RuleFile {
 public:
  explicit RuleFile(bool settle = false) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-settings-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    dir_ = dir;
    path_ = dir + "/config.ini";
    const std::string text = bench::RuleFileText();
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    SetAge(60);
    // Setting the times back is itself a change (of the inode's change
    // time), so the file counts as unchanged only once it has sat still.
    if (settle) usleep(2'500'000);
  }
  RuleFile(const RuleFile&) = delete;
  RuleFile& operator=(const RuleFile&) = delete;
  ~RuleFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& Path() const { return path_; }

  // Sets the modification time `seconds` into the past (0: now).
  void SetAge(int seconds) const {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path_.c_str(), times, 0);
  }

 private:
  std::string dir_;
  std::string path_;
};

settings::cInifile OpenRules(const RuleFile& file) {
  settings::OverrideAnsiCodePage(settings::kCodePageUtf8);
  settings::cInifile Settings;
  Settings.Path(file.Path());
  Settings.Section("Quillfen");
  return Settings;
}

// Google Benchmark calls each function several times; the files live for the
// whole run.
const RuleFile& AgedRuleFile() {
  static const RuleFile file(/*settle=*/true);
  return file;
}

void BM_WalkAllSlots(benchmark::State& state) {
  const RuleFile& file = AgedRuleFile();
  settings::cInifile Settings = OpenRules(file);
  Settings.Key("1000");
  if (Settings.Value() != bench::RuleForSlot(1000)) {
    state.SkipWithError("slot 1000 does not read back");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bench::WalkAllSlots(Settings));
  state.SetItemsProcessed(state.iterations() * 2 * bench::kSlots);
}
BENCHMARK(BM_WalkAllSlots)->Unit(benchmark::kMicrosecond);

// The same walk with every read checking the file, as reads outside a walk
// do: what the one look per walk saves.
void BM_WalkAllSlotsEachReadChecking(benchmark::State& state) {
  settings::cInifile Settings = OpenRules(AgedRuleFile());
  for (auto _ : state) benchmark::DoNotOptimize(bench::WalkAllSlots(Settings, /*oneLook=*/false));
  state.SetItemsProcessed(state.iterations() * 2 * bench::kSlots);
}
BENCHMARK(BM_WalkAllSlotsEachReadChecking)->Unit(benchmark::kMicrosecond);

// The floor under the walk: the one file check per read that every read
// must make, alone.
void BM_FileChecksOfOneWalk(benchmark::State& state) {
  const std::string& path = AgedRuleFile().Path();
  for (auto _ : state) {
    for (int n = 0; n < 2 * bench::kSlots; ++n) benchmark::DoNotOptimize(settings::StatFile(path));
  }
  state.SetItemsProcessed(state.iterations() * 2 * bench::kSlots);
}
BENCHMARK(BM_FileChecksOfOneWalk)->Unit(benchmark::kMicrosecond);

void BM_WalkFreshlyModifiedFile(benchmark::State& state) {
  static const RuleFile file;
  settings::cInifile Settings = OpenRules(file);
  for (auto _ : state) {
    state.PauseTiming();
    file.SetAge(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench::WalkAllSlots(Settings));
  }
  state.SetItemsProcessed(state.iterations() * 2 * bench::kSlots);
}
BENCHMARK(BM_WalkFreshlyModifiedFile)->Unit(benchmark::kMillisecond);

// One rule written into the full list, as Add does once the free slot is
// found; two values alternate so that every write changes the file.
void BM_WriteOneRule(benchmark::State& state) {
  static const RuleFile file;
  settings::cInifile Settings = OpenRules(file);
  Settings.Key("1000");
  std::string values[2] = {"Notepad,新规则", "Notepad,另一条规则"};
  int turn = 0;
  for (auto _ : state) {
    std::string value = values[turn ^= 1];
    Settings.Value(value);
    if (!Settings.Success()) {
      state.SkipWithError("write failed");
      break;
    }
  }
}
BENCHMARK(BM_WriteOneRule)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
