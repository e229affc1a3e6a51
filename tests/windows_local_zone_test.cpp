// The computer's own zone on Windows: the setting's Windows zone, mapped by
// CLDR to an IANA zone in the user's territory (or the world's), or kept as
// the setting's own rule. CTest runs these under Wine once for each TZ and
// LANG of windows_local_zone_* (Wine takes the Windows setting from them),
// with the zone's name expected; Windows' own conversion of the same
// moments is the reference for the offsets.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "tessarin/instant.hpp"
#include "tessarin/time_zone.hpp"

namespace {

using tessarin::U64;

const char* expected_zone() { return std::getenv("TESSARIN_EXPECTED_LOCAL_ZONE"); }

TEST(WindowsLocalZone, IsTheZoneThatTheSettingMapsTo) {
  const char* expected = expected_zone();
  if (expected == nullptr) GTEST_SKIP() << "run with TZ, LANG and TESSARIN_EXPECTED_LOCAL_ZONE";
  DYNAMIC_TIME_ZONE_INFORMATION setting{};
  GetDynamicTimeZoneInformation(&setting);
  const tessarin::TimeZone* zone = tessarin::local_time_zone();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->name(), expected) << "the setting's key is of "
                                    << std::wstring(setting.TimeZoneKeyName).size()
                                    << " characters, bias " << setting.Bias;
  EXPECT_FALSE(tessarin::local_time_zone_unknown());
}

// Seconds since 1601 (FILETIME's epoch, in 100 ns) of Windows' own local
// time for a moment, and the offset that makes it.
std::int64_t windows_offset_at(std::int64_t unix_seconds) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(unix_seconds + 11644473600) * 10000000u;  // since 1601
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc_time{}, local_time{};
  EXPECT_TRUE(FileTimeToSystemTime(&utc, &utc_time));
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc_time, &local_time));
  FILETIME local{};
  EXPECT_TRUE(SystemTimeToFileTime(&local_time, &local));
  const std::uint64_t local_ticks = (std::uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime;
  return static_cast<std::int64_t>(local_ticks / 10000000u) - 11644473600 - unix_seconds;
}

// The setting's rule, for a failure's message.
std::string setting_text() {
  DYNAMIC_TIME_ZONE_INFORMATION setting{};
  GetDynamicTimeZoneInformation(&setting);
  const auto change = [](const SYSTEMTIME& at) {
    return std::to_string(at.wYear) + "-" + std::to_string(at.wMonth) + " day " +
           std::to_string(at.wDay) + " weekday " + std::to_string(at.wDayOfWeek) + " at " +
           std::to_string(at.wHour) + ":" + std::to_string(at.wMinute);
  };
  return "bias " + std::to_string(setting.Bias) + ", standard " +
         std::to_string(setting.StandardBias) + " from " + change(setting.StandardDate) +
         ", daylight " + std::to_string(setting.DaylightBias) + " from " +
         change(setting.DaylightDate);
}

// Over twenty years about now, a few thousand moments and every hour of the
// days that changes fall on: the zone's offsets are Windows' own, whether
// the zone is CLDR's IANA zone or the setting's own rule.
TEST(WindowsLocalZone, GivesWindowsOwnOffsets) {
  if (expected_zone() == nullptr) GTEST_SKIP() << "run with TZ, LANG and TESSARIN_EXPECTED_LOCAL_ZONE";
  const tessarin::TimeZone* zone = tessarin::local_time_zone();
  ASSERT_NE(zone, nullptr);
  const std::int64_t first = 1420070400;  // 2015-01-01T00:00:00Z
  const std::int64_t last = 2051222400;   // 2035-01-01T00:00:00Z
  std::mt19937_64 random(20270103);
  std::uniform_int_distribution<std::int64_t> moment(first, last);
  int changes = 0;
  std::int64_t before = windows_offset_at(first);
  for (std::int64_t hour = first; hour < last; hour += 3600) {
    const std::int64_t offset = windows_offset_at(hour);
    if (offset != before) {
      ++changes;
      // The hour of the change, by its minutes (half-hour changes too).
      for (std::int64_t t = hour - 3600; t <= hour; t += 60) {
        ASSERT_EQ(zone->offset_at(tessarin::unix_epoch + static_cast<U64>(t)), windows_offset_at(t))
            << "at Unix second " << t << "; " << setting_text();
      }
      before = offset;
    }
    ASSERT_EQ(zone->offset_at(tessarin::unix_epoch + static_cast<U64>(hour)), offset)
        << "at Unix second " << hour;
  }
  for (int i = 0; i < 3000; ++i) {
    const std::int64_t t = moment(random);
    ASSERT_EQ(zone->offset_at(tessarin::unix_epoch + static_cast<U64>(t)), windows_offset_at(t))
        << "at Unix second " << t;
  }
  RecordProperty("changes", changes);
}

}  // namespace

#endif  // _WIN32
