// The GNOME window table at 200 windows: the lookups of one sweep tick of
// 1001 rules (folding included, as the sweep folds each rule), and what
// keeping the table current costs (a title change, the whole list again).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gnome/window_table.h"
#include "platform/common/names.h"

namespace {

using platform::gnome::Handle;
using platform::gnome::WindowFacts;
using platform::gnome::WindowTable;

constexpr int kWindows = 200;
constexpr int kRules = 1001;

// 200 windows of 40 programs, five windows each, titles all different.
std::vector<WindowFacts> Windows() {
  std::vector<WindowFacts> windows;
  for (int n = 0; n < kWindows; ++n) {
    windows.push_back({static_cast<std::uint64_t>(1000 + n), "org.example.Program" + std::to_string(n % 40),
                       "Document " + std::to_string(n) + " - Program " + std::to_string(n % 40), 100u + n,
                       n % 4 == 0 ? 0x400000u + n : 0u});
  }
  return windows;
}

struct Rule {
  std::string className;
  std::string title;
};

// What a tick does per rule: fold both sides, look the window up.
Handle Lookup(const WindowTable& table, const Rule& rule) {
  const std::string wmClass = platform::FoldCase(rule.className);
  const std::string title = platform::FoldCase(rule.title);
  return table.Find(rule.className.empty() ? nullptr : &wmClass, rule.title.empty() ? nullptr : &title);
}

void RunTick(benchmark::State& state, const std::vector<Rule>& rules) {
  WindowTable table(1);
  table.Replace(Windows());
  for (auto _ : state) {
    for (const Rule& rule : rules) benchmark::DoNotOptimize(Lookup(table, rule));
  }
  state.counters["rules"] = static_cast<double>(rules.size());
}

void BM_Tick1001RulesMatchingNothing(benchmark::State& state) {
  std::vector<Rule> rules;
  for (int n = 0; n < kRules; ++n) rules.push_back({"NoSuchClass" + std::to_string(n), "No such title"});
  RunTick(state, rules);
}
BENCHMARK(BM_Tick1001RulesMatchingNothing)->Unit(benchmark::kMicrosecond);

// Every rule finds its window: class and title, class alone (five windows
// to rank), title alone, in turn.
void BM_Tick1001RulesEachMatching(benchmark::State& state) {
  std::vector<Rule> rules;
  for (int n = 0; n < kRules; ++n) {
    const int w = n % kWindows;
    const std::string wmClass = "ORG.EXAMPLE.PROGRAM" + std::to_string(w % 40);
    const std::string title = "Document " + std::to_string(w) + " - Program " + std::to_string(w % 40);
    switch (n % 3) {
      case 0: rules.push_back({wmClass, title}); break;
      case 1: rules.push_back({wmClass, ""}); break;
      default: rules.push_back({"", title}); break;
    }
  }
  RunTick(state, rules);
}
BENCHMARK(BM_Tick1001RulesEachMatching)->Unit(benchmark::kMicrosecond);

void BM_TitleChangeAt200Windows(benchmark::State& state) {
  WindowTable table(1);
  table.Replace(Windows());
  std::uint64_t flip = 0;
  for (auto _ : state) {
    table.Changed(1100, "org.example.Program20", (++flip % 2) != 0 ? "Downloading 41%" : "Downloading 42%");
  }
}
BENCHMARK(BM_TitleChangeAt200Windows)->Unit(benchmark::kNanosecond);

void BM_WholeList200Windows(benchmark::State& state) {
  const std::vector<WindowFacts> windows = Windows();
  WindowTable table(1);
  for (auto _ : state) {
    table.Clear();
    table.Replace(windows);
  }
}
BENCHMARK(BM_WholeList200Windows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
