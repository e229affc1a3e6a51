// The zone files of a tz database and the CLDR table of Windows zone names,
// packed into the program at build time (cmake/PackZones.cmake) where the
// platform has no zone database of its own.
#pragma once

#include <cstddef>

namespace tessarin::packed {

struct Zone {
  const char* name;  // in ascending order of bytes
  const unsigned char* bytes;
  std::size_t size;
};

// A Windows zone's name ("W. Europe Standard Time"), a territory ("DE", or
// "001" for the rest of the world) and the IANA zone of the Windows zone
// there ("Europe/Berlin").
struct WindowsName {
  const char* windows;
  const char* territory;
  const char* zone;
};

extern const char* const tzdata_version;
// The database's leap-seconds.list, whole ("" where it had none).
extern const char* const leap_seconds_list;
extern const Zone zones[];
extern const std::size_t zone_count;
extern const WindowsName windows_names[];
extern const std::size_t windows_name_count;

}  // namespace tessarin::packed
