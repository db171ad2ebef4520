// Two processes writing one settings file at the same moment: every write
// lands, and two copies adding rules never take the same slot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "rules/rule_store.h"
#include "settings/file_access.h"
#include "settings/ini_file.h"
#include "settings/private_profile.h"
#include "tests/unit/support/child_process.h"
#include "tests/unit/support/temp_folder.h"

namespace {

using testing_support::RunChildren;
using testing_support::TempFolder;

// Child modes: "keys FILE PREFIX COUNT" writes COUNT keys PREFIX0.. of
// section S; "rules FILE PREFIX COUNT" appends COUNT rules PREFIX0,.. ;
// "lock FILE MS" succeeds when it gets the write lock within MS; "die FILE"
// takes the lock and ends without letting it go.
int RunChild(int argc, char** argv) {
  // Argv here starts at the mode word, since main strips the program name and child flag. The
  // child exits 0 when it gets the lock within the given milliseconds and 1 when it does not.
  if (argc == 3 && std::string(argv[0]) == "lock") {
    const settings::FileWriteLock lock(argv[1], std::chrono::milliseconds(std::stoi(argv[2])));
    return lock.acquired() ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[0]) == "die") {
    // The lock is static and std::_Exit skips destructors and exit handlers, so it is never
    // released by the code. The process simply ends while holding it, and the parent then checks
    // that the lock does not outlive its holder.
    static settings::FileWriteLock lock(argv[1]);
    std::_Exit(lock.acquired() ? 0 : 1);
  }
  // Any other argument count is a usage error. Exit 2 differs from the 0 the parent asserts.
  if (argc != 4) return 2;
  const std::string mode = argv[0], file = argv[1], prefix = argv[2];
  const int count = std::stoi(argv[3]);
  settings::cInifile Settings;
  // The store is opened in both modes, but only the rules branch goes on to use Settings. The keys
  // branch writes through the file path directly.
  rules::OpenRuleStore(Settings, file);
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    if (mode == "keys") {
      // Key a7 gets the value "va7", for example. The parent rebuilds each expected value by
      // putting "v" in front of the key.
      failures += settings::WritePrivateProfileStringA("S", name.c_str(), ("v" + name).c_str(), file.c_str()) ? 0 : 1;
    } else {
      rules::AppendRule(Settings, name, "t" + name);
      // Success is read after each append, so every append that fails adds one to failures and the
      // child exits 1.
      failures += Settings.Success() ? 0 : 1;
    }
  }
  return failures == 0 ? 0 : 1;
}

TEST(ConcurrentWriters, TwoWritersOfDistinctKeysLoseNothing) {
  TempFolder folder;
  const std::string file = folder.File("config.ini");
  constexpr int kPerWriter = 300;
  // Both writers are given the same file. Each one exits 0 only if every one of its 300 writes
  // succeeded.
  ASSERT_EQ(RunChildren({{"keys", file, "a", std::to_string(kPerWriter)},
                         {"keys", file, "b", std::to_string(kPerWriter)}}),
            0);
  settings::cInifile Settings;
  Settings.Path(file);
  Settings.Section("S");
  std::vector<std::string> keys;
  std::int32_t count = 0;
  Settings.EnumerateCurrentSection(keys, count);
  // Two writers of 300 keys each should leave 600 keys. A write lost because the other process
  // overwrote the file would show up here as a smaller count.
  EXPECT_EQ(count, 2 * kPerWriter);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kPerWriter; ++i) {
      Settings.Key(prefix + std::to_string(i));
      EXPECT_EQ(Settings.Value(), "v" + Settings.Key());
    }
  }
}

TEST(ConcurrentWriters, TwoCopiesAddingRulesNeverShareASlot) {
  TempFolder folder;
  const std::string file = folder.File("config.ini");
  constexpr int kPerWriter = 100;
  ASSERT_EQ(RunChildren({{"rules", file, "A", std::to_string(kPerWriter)},
                         {"rules", file, "B", std::to_string(kPerWriter)}}),
            0);
  settings::cInifile Settings;
  rules::OpenRuleStore(Settings, file);
  std::map<std::string, int> seen;
  int slots = 0;
  rules::WalkRules(Settings, [&](const rules::CloseRule& rule) {
    ++seen[rule.className];
    EXPECT_EQ(rule.windowTitle, "t" + rule.className);
    ++slots;
    return true;
  });
  // The walk counts 2 × 100 = 200 rules. If two copies took the same slot, one rule would be lost
  // and the count would drop.
  EXPECT_EQ(slots, 2 * kPerWriter) << "the list must be slots 0 to 199 without a gap";
  EXPECT_EQ(seen.size(), 2u * kPerWriter);
  // Each class name must appear exactly once, so no rule was lost or stored twice.
  for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
}

TEST(WriteLock, KeepsOtherProcessesOutAndNeverOutlivesItsHolder) {
  TempFolder folder;
  const std::string file = folder.File("config.ini");
  {
    const settings::FileWriteLock held(file);
    ASSERT_TRUE(held.acquired());
    // The parent holds the lock for the whole 300 ms the child waits, so the child must fail and
    // exit 1.
    EXPECT_EQ(RunChildren({{"lock", file, "300"}}), 1) << "another process got a held lock";
  }
  // The lock was released when `held` went out of scope, so a new child must now get it.
  EXPECT_EQ(RunChildren({{"lock", file, "300"}}), 0) << "a released lock stayed taken";
  // The die child takes the lock and ends without releasing it.
  ASSERT_EQ(RunChildren({{"die", file}}), 0);
  // This lock can only be acquired if the dead process's lock was freed when that process ended.
  const settings::FileWriteLock afterDeath(file, std::chrono::milliseconds(300));
  EXPECT_TRUE(afterDeath.acquired()) << "the lock of a process that died stayed taken";
  std::vector<std::string> names;
  // Everything in the temporary folder is listed, to catch any side file the lock leaves behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  // The file itself may have been made (the write it guards makes it anyway).
  std::erase(names, "config.ini");
  EXPECT_TRUE(names.empty()) << "the lock left " << names.front() << " beside the file";
}

}  // namespace

int main(int argc, char** argv) {
  // Children are started with kChildFlag as their first argument. Skipping two entries hands
  // RunChild the mode as argv[0].
  if (argc >= 2 && std::string(argv[1]) == testing_support::kChildFlag) return RunChild(argc - 2, argv + 2);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
