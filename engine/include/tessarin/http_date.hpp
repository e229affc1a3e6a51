// Dates as e-mail (RFC 5322) and HTTP (RFC 9110) write them.
//
// Read: "Thu, 24 Dec 2026 11:56:15 GMT", "24 Dec 2026 11:56:15 +0000",
// "Thu, 24 Dec 2026 11:56 -0330 (comment)": an optional weekday and ",",
// the day (1 or 2 digits), the month's English abbreviation, the year (4
// digits or more; 2 digits are 1950 to 2049, 3 digits 1900 on), the time
// (seconds optional), and the zone: "+hhmm" or "-hhmm", or one of the
// obsolete names UT, GMT, EST, EDT, CST, CDT, MST, MDT, PST, PDT. Names are
// taken in any case, blanks between the parts in any number. HTTP's two
// obsolete forms are read too: RFC 850's "Thursday, 24-Dec-26 11:56:15 GMT"
// and asctime's "Thu Dec 24 11:56:15 2026" (UTC). A weekday must be the
// date's.
//
// Written: the IMF-fixdate of RFC 9110, "Thu, 24 Dec 2026 11:56:15 GMT",
// for the years 1 to 9999 (http_date_range_message outside them); the
// fraction of a second is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"
#include "tessarin/wide.hpp"

namespace tessarin {

int read_http_date(const char* text, std::size_t length, Instant& instant);

// Of a date that begins with its day ("24 Dec 2026", "24/Dec/2026"), the
// day's digits: bit n for n.
inline constexpr std::uint64_t day_first_digits = std::uint64_t{1} << 1 | std::uint64_t{1} << 2;

// Whether the letters from word to word_end are a word that such a date
// may begin with: a month's abbreviation or a weekday's name, abbreviated
// or whole, in any case.
bool is_date_word(const char* word, const char* word_end);

// The first three letters of a month's abbreviation or a weekday's name,
// in lower case, as the key c0 | c1 << 8 | c2 << 16: each in its slot.
struct DateWordKeys {
  std::uint64_t multiplier;
  std::uint32_t slot[64];
  constexpr std::size_t slot_of(std::uint32_t key) const {
    return static_cast<std::size_t>(detail::wrapping_mul(key, multiplier) >> 58);
  }
};
extern const DateWordKeys date_word_keys;

// Whether a word may be one of is_date_word's, as its first three
// characters tell, in first (the first in the lowest byte; any bytes above
// them): most words of a log are not ("Started", "Session"). A byte that
// is no letter is never one of the key.
inline bool may_be_date_word(std::uint64_t first) {
  const auto key = static_cast<std::uint32_t>((first | 0x202020) & 0xFFFFFF);
  return date_word_keys.slot[date_word_keys.slot_of(key)] == key;
}

inline constexpr char http_date_range_message[] = "Error: an HTTP date holds the years 1 to 9999.";
char* put_http_date(const Instant& instant, char* out);

}  // namespace tessarin
