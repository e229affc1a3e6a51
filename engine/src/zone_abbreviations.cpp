/*
 * Turns a zone abbreviation into a pointer to a constant entry holding its offset in seconds east
 * of UTC, or, for a name with several meanings, an error text beside a zero offset.
 */
#include "tessarin/zone_abbreviations.hpp"

#include <cstring>

namespace tessarin {

namespace {

// The minutes take the sign of h, so hours(9, 30) is 34200 and hours(-3, 30) would be -12600; with
// h = 0 they count as positive.
constexpr std::int32_t hours(int h, int m = 0) { return (h * 60 + (h < 0 ? -m : m)) * 60; }

// Names must be in capitals, since the lookup folds only its input, and "Z" must stay at index 3,
// which the lookup uses directly.
constexpr ZoneAbbreviation abbreviations[] = {
    {"UT", 0, nullptr},
    {"UTC", 0, nullptr},
    {"GMT", 0, nullptr},
    {"Z", 0, nullptr},
    {"EST", hours(-5), nullptr},
    {"EDT", hours(-4), nullptr},
    {"CST", hours(-6), nullptr},
    {"CDT", hours(-5), nullptr},
    {"MST", hours(-7), nullptr},
    {"MDT", hours(-6), nullptr},
    {"PST", hours(-8), nullptr},
    {"PDT", hours(-7), nullptr},
    {"WET", 0, nullptr},
    {"WEST", hours(1), nullptr},
    {"CET", hours(1), nullptr},
    {"CEST", hours(2), nullptr},
    {"EET", hours(2), nullptr},
    {"EEST", hours(3), nullptr},
    {"MSK", hours(3), nullptr},
    {"JST", hours(9), nullptr},
    {"KST", hours(9), nullptr},
    {"HKT", hours(8), nullptr},
    {"SGT", hours(8), nullptr},
    {"AWST", hours(8), nullptr},
    {"ACST", hours(9, 30), nullptr},
    {"ACDT", hours(10, 30), nullptr},
    {"AEST", hours(10), nullptr},
    {"AEDT", hours(11), nullptr},
    {"NZST", hours(12), nullptr},
    {"NZDT", hours(13), nullptr},
    {"HST", hours(-10), nullptr},
    {"AKST", hours(-9), nullptr},
    {"AKDT", hours(-8), nullptr},
    {"IST", 0,
     "Error: the zone IST is India's (+0530), Israel's (+0200) or Ireland's (+0100); write its "
     "offset instead."},
    {"BST", 0,
     "Error: the zone BST is British summer time (+0100) or Bangladesh's (+0600); write its "
     "offset instead."},
    {"AST", 0,
     "Error: the zone AST is Atlantic (-0400) or Arabia (+0300) standard time; write its offset "
     "instead."},
    {"GST", 0,
     "Error: the zone GST is Gulf (+0400) or South Georgia (-0200) time; write its offset "
     "instead."},
    {"SST", 0,
     "Error: the zone SST is Samoa's (-1100) or Singapore's (+0800); write its offset instead."},
};

// RFC 5322's military zones, one letter each but J.
constexpr ZoneAbbreviation military = {"", 0, nullptr};

}  // namespace

const ZoneAbbreviation* find_zone_abbreviation(const char* name, std::size_t length) {
  if (length == 1) {
    // Clearing bit 0x20 makes a small letter a capital: 'z' (0x7A) becomes 'Z' (0x5A). A digit
    // such as '9' becomes 0x19, below 'A', and is refused.
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter == 'Z') return &abbreviations[3];
    return letter >= 'A' && letter <= 'Y' && letter != 'J' ? &military : nullptr;
  }
  for (const ZoneAbbreviation& entry : abbreviations) {
    // Equal lengths keep entry.name[i] within the name and stop "ES" from matching "EST"; an empty
    // name matches nothing.
    if (std::strlen(entry.name) != length) continue;
    std::size_t i = 0;
    while (i < length && (name[i] & ~0x20) == entry.name[i]) ++i;
    if (i == length) return &entry;
  }
  return nullptr;
}

}  // namespace tessarin
