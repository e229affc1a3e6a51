// Replays the fuzzing harnesses' seeds and every finding kept from them
// through the same promise checks, in an ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "promises.hpp"

namespace {

using Check = const char* (*)(const std::uint8_t*, std::size_t);

// The check returns null when its promises hold, or else a text that names the broken one.
void replay(const char* harness, Check check) {
  int replayed = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    const std::filesystem::path folder = std::filesystem::path(TESSARIN_FUZZ_DIR) / kind / harness;
    // Does not descend into subfolders. The iterator throws if the folder is missing, so both
    // kinds must exist for a harness, even if one is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // Dot files are skipped, so a placeholder can keep an empty folder without being replayed or
      // counted.
      if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
      std::ifstream file(entry.path(), std::ios::binary);
      // An empty file is replayed too, as size 0, and data() may then be null.
      const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
      const char* broken = check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      // EXPECT rather than ASSERT, so one broken input does not hide those after it.
      EXPECT_EQ(broken, nullptr) << entry.path() << ": " << broken;
      ++replayed;
    }
  }
  // Counted over both folders: an empty "regressions" passes while "corpus" holds a file.
  EXPECT_GT(replayed, 0);
}

TEST(FuzzRegressions, Convert) { replay("convert", tessarin::fuzz::check_convert); }
TEST(FuzzRegressions, Readers) { replay("readers", tessarin::fuzz::check_reader); }
TEST(FuzzRegressions, RoundTrip) { replay("round_trip", tessarin::fuzz::check_round_trip); }
TEST(FuzzRegressions, Tzif) { replay("tzif", tessarin::fuzz::check_tzif); }
TEST(FuzzRegressions, PosixRule) { replay("posix_rule", tessarin::fuzz::check_posix_rule); }
TEST(FuzzRegressions, ZonedText) { replay("zoned_text", tessarin::fuzz::check_zoned_text); }
TEST(FuzzRegressions, Scan) { replay("scan", tessarin::fuzz::check_scan); }
TEST(FuzzRegressions, Spans) { replay("spans", tessarin::fuzz::check_spans); }
TEST(FuzzRegressions, Patterns) { replay("patterns", tessarin::fuzz::check_patterns); }

}  // namespace
