// The zone abbreviations that programs print after a time of day ("UTC",
// "CET", "PST"), each of which names one offset wherever it is written:
//   UT, UTC, GMT, Z                            +00:00
//   RFC 5322's EST EDT CST CDT MST MDT PST PDT -05:00 -04:00 -06:00 -05:00
//                                              -07:00 -06:00 -08:00 -07:00
//   WET WEST CET CEST EET EEST MSK             +00:00 +01:00 +01:00 +02:00
//                                              +02:00 +03:00 +03:00
//   JST KST HKT SGT AWST ACST ACDT AEST AEDT   +09:00 +09:00 +08:00 +08:00
//                                              +08:00 +09:30 +10:30 +10:00 +11:00
//   NZST NZDT HST AKST AKDT                    +12:00 +13:00 -10:00 -09:00 -08:00
// and RFC 5322's military letters (A to I, K to Y), which its section 4.3
// says to read as -0000: UTC, with nothing known of the local time.
// Names are taken in any case. Those that name several offsets (IST, BST,
// AST, GST, SST) are refused, each with a message that names it and asks
// for an offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessarin {

struct ZoneAbbreviation {
  const char* name;       // upper case
  std::int32_t offset;    // seconds east of UTC
  const char* ambiguous;  // the message of a name of several offsets, or nullptr
};

// The abbreviation that the length letters at name spell, or nullptr.
const ZoneAbbreviation* find_zone_abbreviation(const char* name, std::size_t length);

}  // namespace tessarin
