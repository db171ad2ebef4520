// What a sweep tick costs in the Wayland toplevel table: 200 toplevels with
// app_ids and titles of the kind desktops show, 1001 rules that match
// nothing (the worst case: every lookup runs to its end), each folded and
// looked up as the sweep does, by class, by title and by both. Beside it, the
// same tick through a plain walk over the 200 toplevels, the cost a table
// without indexes would have: the ratio is the indexes' gain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/common/names.h"
#include "platform/wayland/toplevel_table.h"

namespace {

using platform::wayland::Handle;
using platform::wayland::ToplevelFacts;
using platform::wayland::ToplevelTable;

constexpr int kToplevels = 200;
constexpr int kRules = 1001;

ToplevelFacts FactsOf(int n) {
  static const char* const kApps[] = {"org.gnome.TextEditor", "firefox", "foot", "org.kde.konsole",
                                      "org.kde.dolphin", "code", "Alacritty", "thunderbird"};
  ToplevelFacts facts;
  facts.appId = kApps[n % 8];
  facts.title = "Document " + std::to_string(n) + " — " + facts.appId + " 窗口";
  facts.pid = 1000 + static_cast<std::uint32_t>(n);
  return facts;
}

struct Rule {
  std::string className;
  std::string title;
};

std::vector<Rule> Rules() {
  std::vector<Rule> rules;
  for (int slot = 0; slot < kRules; ++slot) {
    // A third by class, a third by title, a third by both.
    const std::string className = slot % 3 == 1 ? "" : "NoSuchApp" + std::to_string(slot);
    const std::string title = slot % 3 == 0 ? "" : "No such title " + std::to_string(slot);
    rules.push_back({className, title});
  }
  return rules;
}

void Fill(ToplevelTable& table) {
  for (int n = 0; n < kToplevels; ++n) table.Publish(table.Add(), FactsOf(n));
}

// One tick's lookups as the sweep makes them: fold both sides, then look up.
void BM_TableTick1001Rules(benchmark::State& state) {
  ToplevelTable table(1);
  Fill(table);
  const std::vector<Rule> rules = Rules();
  for (auto _ : state) {
    for (const Rule& rule : rules) {
      const std::string appId = platform::FoldCase(rule.className);
      const std::string title = platform::FoldCase(rule.title);
      benchmark::DoNotOptimize(table.Find(rule.className.empty() ? nullptr : &appId,
                                          rule.title.empty() ? nullptr : &title));
    }
  }
  state.counters["toplevels"] = static_cast<double>(table.size());
}
BENCHMARK(BM_TableTick1001Rules)->Unit(benchmark::kMicrosecond);

// The peer: the same tick as a walk over every toplevel, texts folded once.
void BM_LinearWalkTick1001Rules(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> folded;
  for (int n = 0; n < kToplevels; ++n) {
    const ToplevelFacts facts = FactsOf(n);
    folded.emplace_back(platform::FoldCase(facts.appId), platform::FoldCase(facts.title));
  }
  const std::vector<Rule> rules = Rules();
  for (auto _ : state) {
    for (const Rule& rule : rules) {
      const std::string appId = platform::FoldCase(rule.className);
      const std::string title = platform::FoldCase(rule.title);
      int found = -1;
      for (int n = 0; n < kToplevels && found < 0; ++n) {
        if ((rule.className.empty() || folded[n].first == appId) &&
            (rule.title.empty() || folded[n].second == title)) {
          found = n;
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
}
BENCHMARK(BM_LinearWalkTick1001Rules)->Unit(benchmark::kMicrosecond);

// A rule that finds its window among 25 of the same app_id (the candidates
// of one index entry are compared by rank).
void BM_TableFindAmongSameAppId(benchmark::State& state) {
  ToplevelTable table(1);
  Fill(table);
  const std::string appId = platform::FoldCase("firefox");
  for (auto _ : state) benchmark::DoNotOptimize(table.Find(&appId, nullptr));
}
BENCHMARK(BM_TableFindAmongSameAppId)->Unit(benchmark::kNanosecond);

// Keeping the table current: one title change (a browser tab switch).
void BM_TableRetitle(benchmark::State& state) {
  ToplevelTable table(1);
  Fill(table);
  const Handle handle = platform::wayland::kFirstHandle + 7;
  ToplevelFacts facts = FactsOf(7);
  int n = 0;
  for (auto _ : state) {
    facts.title = "Document " + std::to_string(++n & 1023);
    table.Publish(handle, facts);
  }
}
BENCHMARK(BM_TableRetitle)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
