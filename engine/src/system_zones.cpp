// What differs by platform: where the zone files come from (the system's
// database, or the one packed into the program), its list of names and
// version, and how the computer's own zone is found (TZ and
// /etc/localtime, or the Windows setting).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string_view>

#if !defined(_WIN32) && !defined(__wasi__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TESSARIN_SYSTEM_ZONE_DATABASE 1
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#ifdef TESSARIN_PACKED_ZONES
#include "packed_zones.hpp"
#endif

#include "tessarin/time_zone.hpp"
#include "zone_internal.hpp"

namespace tessarin {

using namespace zone_internal;

namespace {

#ifdef TESSARIN_SYSTEM_ZONE_DATABASE
// Whether the file opened as descriptor `opened` is one of the standard
// streams' (through /dev/stdin or /proc/self/fd/0, say), which the batch
// reads and writes. Where a standard stream was closed, the file may have
// been opened as its descriptor: it is then no stream but the file.
bool is_a_standard_stream(const struct stat& file, int opened) {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    struct stat stream {};
    if (descriptor != opened && fstat(descriptor, &stream) == 0 && stream.st_dev == file.st_dev &&
        stream.st_ino == file.st_ino) {
      return true;
    }
  }
  return false;
}

// Whether folder, its links followed, is a process's table of open files:
// /proc/PID/fd, /proc/PID/task/TID/fd (/dev/fd and /proc/self/fd lead there).
bool is_descriptor_folder(const std::string& folder) {
  char resolved[PATH_MAX];
  if (realpath(folder.empty() ? "/" : folder.c_str(), resolved) == nullptr) return false;
  const std::string_view real(resolved);
  if (!real.starts_with("/proc/") || !real.ends_with("/fd")) return false;
  // "/proc/" PID "/fd" or "/proc/" PID "/task/" TID "/fd"
  const std::string_view middle = real.substr(6, real.size() - 9);
  const std::size_t slash = middle.find('/');
  return slash == std::string_view::npos || middle.substr(slash).starts_with("/task/");
}

// Whether path, or a link on the way from it to its file, names an open
// file by its descriptor (/dev/fd/3, /proc/self/fd/3, a link to one):
// whatever that descriptor is, it is no zone of the database or the user's.
bool names_a_descriptor(std::string path) {
  for (int link = 0; link < 40; ++link) {  // as many links as the kernel follows
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (is_descriptor_folder(folder)) return true;
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return false;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    const std::string next(target, static_cast<std::size_t>(length));
    path = next[0] == '/' ? next : folder + "/" + next;
  }
  return true;  // a loop of links: nothing to read
}

// The bytes of the regular file at path, or false when it cannot be read,
// is no regular file (a FIFO, a terminal, a directory, a device: it is
// opened without blocking and judged on the opened descriptor, so that
// nothing can swap it in between), is a standard stream's, is named by a
// descriptor (names_a_descriptor), or has more than limit bytes.
bool read_file(const std::string& path, std::vector<unsigned char>& bytes,
               std::size_t limit = 1u << 20) {  // no zone file is this large
  if (names_a_descriptor(path)) return false;
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat file {};
  bool read_whole = fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= 0 &&
                    static_cast<std::uintmax_t>(file.st_size) <= limit &&
                    !is_a_standard_stream(file, descriptor);
  bytes.clear();
  if (read_whole) {
    // The size said now; a file that grows meanwhile is read to limit + 1.
    unsigned char buffer[4096];
    for (;;) {
      const ssize_t got = read(descriptor, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        read_whole = got == 0;
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + got);
      if (bytes.size() > limit) {
        read_whole = false;
        break;
      }
    }
  }
  close(descriptor);
  return read_whole;
}

// The path with "." and ".." segments and doubled slashes taken out, as a
// path's meaning has it lexically: "/a/b/../c" is "/a/c".
std::string normal_path(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t stop = path.find('/', start);
    if (stop == std::string::npos) stop = path.size();
    const std::string segment = path.substr(start, stop - start);
    const bool dot = segment.size() == 1 && segment[0] == '.';
    if (segment.size() == 2 && segment[0] == '.' && segment[1] == '.') {
      const std::string& last = segments.empty() ? segment : segments.back();
      if (!segments.empty() && !(last.size() == 2 && last[0] == '.' && last[1] == '.')) {
        segments.pop_back();
      } else if (path.empty() || path[0] != '/') {
        segments.push_back(segment);  // above a relative path's start
      }
    } else if (!segment.empty() && !dot) {
      segments.push_back(segment);
    }
    start = stop + 1;
  }
  std::string normal = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < segments.size(); ++i) normal += (i == 0 ? "" : "/") + segments[i];
  return normal;
}

std::string system_database() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

#endif

// Whether TZ names no zone, rule or file, so that local time is UTC.
bool local_zone_unknown = false;

}  // namespace

namespace zone_internal {

#ifdef TESSARIN_SYSTEM_ZONE_DATABASE
bool read_system_zone(std::string_view name, std::vector<unsigned char>& bytes) {
  // A zone is one of the database's names and links, as the packed
  // database has them on every other front end: not any file of its folder
  // ("localtime", "posixrules", "tzdata.zi"). A database without its list
  // has every file of its folder taken, as the C library takes them.
  static const std::vector<std::string> names = time_zone_names();
  if (!names.empty() && !std::binary_search(names.begin(), names.end(), name, ByteOrder())) {
    return false;
  }
  return read_file(system_database() + "/" + std::string(name), bytes);
}
#elif defined(TESSARIN_PACKED_ZONES)
// The database packed into the program, by name.
bool read_system_zone(std::string_view name, std::vector<unsigned char>& bytes) {
  const packed::Zone* const first = packed::zones;
  const packed::Zone* const last = packed::zones + packed::zone_count;
  const packed::Zone* found = std::lower_bound(
      first, last, name,
      [](const packed::Zone& zone, std::string_view key) { return key.compare(zone.name) > 0; });
  if (found == last || name != found->name) return false;
  bytes.assign(found->bytes, found->bytes + found->size);
  return true;
}
#else
bool read_system_zone(std::string_view, std::vector<unsigned char>&) { return false; }
#endif

}  // namespace zone_internal

namespace zone_internal {

std::string leap_seconds_list_text() {
#if defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  std::vector<unsigned char> bytes;
  if (!read_file(system_database() + "/leap-seconds.list", bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
#elif defined(TESSARIN_PACKED_ZONES)
  return packed::leap_seconds_list;
#else
  // Where the zones come from the front end (the web module): by the file's
  // name, as a zone's file is asked for.
  std::vector<unsigned char> bytes;
  if (!read_from_zone_source("leap-seconds.list", bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
#endif
}

}  // namespace zone_internal

std::string time_zone_database_version() {
#if defined(TESSARIN_PACKED_ZONES) && !defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  return packed::tzdata_version;
#elif defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  std::FILE* file = std::fopen((system_database() + "/tzdata.zi").c_str(), "rb");
  if (file == nullptr) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  const std::string_view text(line);
  constexpr std::string_view prefix = "# version ";
  if (!read || text.substr(0, prefix.size()) != prefix) return {};
  std::string version(text.substr(prefix.size()));
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
  return version;
#else
  return {};
#endif
}

std::vector<std::string> time_zone_names() {
  std::vector<std::string> names;
#if defined(TESSARIN_PACKED_ZONES) && !defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  for (std::size_t i = 0; i < packed::zone_count; ++i) names.emplace_back(packed::zones[i].name);
#elif defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  std::vector<unsigned char> list;
  if (!read_file(system_database() + "/tzdata.zi", list, 16u << 20)) return names;
  // "Z Europe/Berlin ..." names a zone, "L Europe/Berlin Arctic/Longyearbyen" a link.
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = start;
    while (end < list.size() && list[end] != '\n') ++end;
    const std::string line(list.begin() + static_cast<std::ptrdiff_t>(start),
                           list.begin() + static_cast<std::ptrdiff_t>(end));
    if (line.size() > 2 && (line[0] == 'Z' || line[0] == 'L') && line[1] == ' ') {
      std::size_t from = 2;
      if (line[0] == 'L') {
        const std::size_t space = line.find(' ', 2);  // the link's own name is second
        from = space == std::string::npos ? line.size() : space + 1;
      }
      const std::size_t to = line.find(' ', from);
      if (from < line.size()) names.push_back(line.substr(from, to == std::string::npos ? to : to - from));
    }
    start = end + 1;
  }
  std::sort(names.begin(), names.end(), ByteOrder());
  names.erase(std::unique(names.begin(), names.end()), names.end());
#endif
  return names;
}

namespace zone_internal {

// The zone that TZ or /etc/localtime names.
const TimeZone* system_local_zone() {
#ifdef TESSARIN_SYSTEM_ZONE_DATABASE
  static const TimeZone* const zone = []() -> const TimeZone* {
    static std::unique_ptr<TimeZone> own;  // a zone read from a path, or a rule
    const auto from_path = [](const std::string& path) -> const TimeZone* {
      // A path into the database is that zone, by its name.
      const std::string database = system_database() + "/";
      if (path.compare(0, database.size(), database) == 0) {
        if (const TimeZone* named = find_time_zone(path.substr(database.size()))) return named;
      }
      std::vector<unsigned char> bytes;
      if (!read_file(path, bytes)) return nullptr;
      own = TimeZone::from_tzif(path, bytes.data(), bytes.size());
      return own.get();
    };
    if (const char* tz = std::getenv("TZ")) {
      std::string text = tz;
      if (text.empty()) return utc_zone();
      if (text[0] == ':') text.erase(0, 1);
      const TimeZone* found = nullptr;
      if (!text.empty() && text[0] == '/') {
        found = from_path(normal_path(text));
      } else if ((found = find_time_zone(text)) == nullptr) {
        own = TimeZone::from_posix_rule(text, text);
        found = own.get();
        // Else a path from the database's folder, as the C library reads
        // it: "Asia/../Asia/Tokyo", "../zoneinfo/Asia/Tokyo".
        if (found == nullptr && !text.empty()) {
          found = from_path(normal_path(system_database() + "/" + text));
        }
      }
      local_zone_unknown = found == nullptr;
      return found;
    }
    char target[4096];
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
      const std::string link(target, static_cast<std::size_t>(length));
      const std::size_t at = link.find("zoneinfo/");
      if (at != std::string::npos) {
        if (const TimeZone* named = find_time_zone(link.substr(at + 9))) return named;
      }
    }
    return from_path("/etc/localtime");
  }();
  return zone != nullptr ? zone : utc_zone();
#elif defined(_WIN32) && defined(TESSARIN_PACKED_ZONES)
  // The system's setting is a Windows zone name; CLDR gives its IANA zone
  // in the user's territory, or else in the rest of the world (001). A
  // Windows zone that CLDR does not map, or whose zone is not packed, keeps
  // its own rule, under its own name.
  static const TimeZone* const zone = []() -> const TimeZone* {
    DYNAMIC_TIME_ZONE_INFORMATION information{};
    if (GetDynamicTimeZoneInformation(&information) == TIME_ZONE_ID_INVALID) return nullptr;
    const auto ascii = [](const wchar_t* text) {
      std::string narrow;
      for (const wchar_t* c = text; *c != L'\0' && *c < 0x80; ++c) narrow += static_cast<char>(*c);
      return narrow;
    };
    const std::string windows = ascii(information.TimeZoneKeyName);
    wchar_t iso[8] = {};
    const GEOID geo = GetUserGeoID(GEOCLASS_NATION);
    const std::string territory =
        geo != GEOID_NOT_AVAILABLE && GetGeoInfoW(geo, GEO_ISO2, iso, 8, 0) > 0 ? ascii(iso) : "";
    for (const std::string& where : {territory, std::string("001")}) {
      for (std::size_t i = 0; i < packed::windows_name_count; ++i) {
        const packed::WindowsName& name = packed::windows_names[i];
        if (windows == name.windows && where == name.territory) {
          if (const TimeZone* found = find_time_zone(name.zone)) return found;
        }
      }
    }
    // A change is a weekday of a week of a month (wDay the week); one
    // given as a date (wYear set, wDay the day of the month) is that month
    // and day every year, as Windows' own conversion takes it.
    const auto change = [](const SYSTEMTIME& at) {
      WindowsZoneRule::Change yearly{at.wMonth, at.wDay,    at.wDayOfWeek,
                                     at.wHour,  at.wMinute, at.wSecond};
      if (at.wYear != 0 && at.wMonth >= 1 && at.wMonth <= 12) yearly.day = at.wDay;
      return yearly;
    };
    WindowsZoneRule rule;
    rule.bias = static_cast<int>(information.Bias);
    rule.standard_bias = static_cast<int>(information.StandardBias);
    rule.daylight_bias = static_cast<int>(information.DaylightBias);
    rule.to_daylight = change(information.DaylightDate);
    rule.to_standard = change(information.StandardDate);
    std::string name = windows.empty() ? ascii(information.StandardName) : windows;
    static std::unique_ptr<TimeZone> own;
    own = TimeZone::from_posix_rule(name.empty() ? "Windows" : name,
                                    posix_rule_of_windows_zone(rule));
    return own.get();
  }();
  return zone != nullptr ? zone : utc_zone();
#else
  return utc_zone();
#endif
}

}  // namespace zone_internal

bool local_time_zone_unknown() {
  static_cast<void>(system_local_zone());  // found once
  return local_zone_unknown;
}

}  // namespace tessarin
