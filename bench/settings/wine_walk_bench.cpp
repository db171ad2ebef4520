// Under Wine: the sweep's walk through our cInifile against the same walk
// through kernel32's GetPrivateProfileStringA, on one GBK rule file with all
// 1001 slots filled. Rounds alternate so that a noisy neighbour slows both.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "rule_file.h"
#include "settings/code_page.h"
#include "settings/ini_file.h"

namespace {

constexpr int kRounds = 21;

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

std::size_t Kernel32Walk(const std::string& path) {
  std::size_t bytes = 0;
  char buffer[255];
  for (int n = 0; n < bench::kSlots; ++n) {
    const std::string key = std::to_string(n);
    bytes += GetPrivateProfileStringA("Quillfen", key.c_str(), "", buffer, 255, path.c_str());
    bytes += GetPrivateProfileStringA("Quillfen", key.c_str(), "", buffer, 255, path.c_str());
  }
  return bytes;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Writes the rule file in the ANSI code page and dates it a minute back, as
// a rule file is between two edits.
bool WriteRuleFile(const std::string& path) {
  const std::string text = settings::ToAnsi(bench::RuleFileText());
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= 60ULL * 10000000ULL;
  const FILETIME past{t.LowPart, t.HighPart};
  SetFileTime(file, &past, &past, &past);
  CloseHandle(file);
  return written == text.size();
}

}  // namespace

// With --profile-ours, only our walk runs, many times: a run to look at
// under a profiler.
int main(int argc, char** argv) {
  const bool profileOurs = argc > 1 && std::string(argv[1]) == "--profile-ours";
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  const std::string path = std::string(temp) + "quillfen-bench-" +
                           std::to_string(GetCurrentProcessId()) + ".ini";
  if (!WriteRuleFile(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  // Setting the times back is itself a change (of the change time), so the
  // file counts as unchanged only once it has sat still for a while.
  Sleep(2500);
  settings::cInifile Settings;
  Settings.Path(path);
  Settings.Section("Quillfen");

  // Both walks must see the same rules, or the timing compares nothing.
  Settings.Key("999");
  char buffer[255];
  GetPrivateProfileStringA("Quillfen", "999", "", buffer, 255, path.c_str());
  if (Settings.Value() != bench::RuleForSlot(999) || settings::FromAnsi(buffer) != Settings.Value()) {
    std::fprintf(stderr, "the walks read different rules (code page %u)\n", GetACP());
    DeleteFileA(path.c_str());
    return 1;
  }

  if (profileOurs) {
    const double start = Now();
    constexpr int kWalks = 5000;
    for (int walk = 0; walk < kWalks; ++walk) bench::WalkAllSlots(Settings);
    std::printf("cInifile walk: %.3f ms on average over %d walks\n", (Now() - start) * 1000.0 / kWalks, kWalks);
    DeleteFileA(path.c_str());
    return 0;
  }
  bench::WalkAllSlots(Settings);
  Kernel32Walk(path);
  std::vector<double> ours, kernel32;
  for (int round = 0; round < kRounds; ++round) {
    const bool oursFirst = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const double start = Now();
      if ((turn == 0) == oursFirst) {
        bench::WalkAllSlots(Settings);
        ours.push_back(Now() - start);
      } else {
        Kernel32Walk(path);
        kernel32.push_back(Now() - start);
      }
    }
  }
  DeleteFileA(path.c_str());

  const double oursMs = Median(ours) * 1000.0;
  const double kernel32Ms = Median(kernel32) * 1000.0;
  std::printf("code page %u, %d slots, %d reads per walk, %d rounds\n", GetACP(), bench::kSlots,
              2 * bench::kSlots, kRounds);
  std::printf("cInifile walk:                 median %.3f ms (min %.3f)\n", oursMs,
              *std::min_element(ours.begin(), ours.end()) * 1000.0);
  std::printf("kernel32 GetPrivateProfileStringA walk: median %.3f ms (min %.3f)\n", kernel32Ms,
              *std::min_element(kernel32.begin(), kernel32.end()) * 1000.0);
  std::printf("ratio kernel32 / cInifile:     %.1fx\n", kernel32Ms / oursMs);
  return 0;
}
