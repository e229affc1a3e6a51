/*
 * Reads and writes moments as Discord's <t:SECONDS:S> markup, both ways through whole Unix seconds
 * on one scale. Reading checks the frame, drops the style, which changes no moment, and passes the
 * digits to parse_count and units_of_count. Writing adds the style set on the calling thread, or F
 * when none is set.
 */
#include "tessarin/chat_markup.hpp"

#include <cstring>

#include "tessarin/count.hpp"

namespace tessarin {

namespace {

constexpr CountScale unix_seconds{unix_epoch, 1, 1};
// JavaScript's last date, 8.64e15 ms after 1970.
constexpr I128 last_second = 8640000000000;
constexpr char malformed[] =
    "Error: malformed Discord timestamp; it is <t:SECONDS> or <t:SECONDS:S>, S one of t T d D f F R.";

thread_local int markup_style = -1;

}  // namespace

int read_discord_markup(const char* text, std::size_t length, Instant& instant) {
  if (length < 3 || std::memcmp(text, "<t:", 3) != 0) return read_not_mine;
  const char* end = text + length;
  if (end[-1] != '>') return (show_message(malformed), read_rejected);
  --end;
  // A style after the count: ":" and one of the styles.
  if (end - text >= 5 && end[-2] == ':') {
    if (std::strchr(discord_markup_styles, end[-1]) == nullptr) {
      return (show_message(malformed), read_rejected);
    }
    end -= 2;
  }
  CountText count;
  if (!parse_count(text + 3, end, count_signed, count)) return (show_message(malformed), read_rejected);
  const I128 seconds = count.negative ? -static_cast<I128>(count.whole) : static_cast<I128>(count.whole);
  // Only the upper end is tested here: a count before the reckoning epoch fails in units_of_count
  // and ends as a range error with read_done.
  if (seconds > last_second) return (show_message(discord_markup_range_message), read_rejected);
  U128 units;
  if (!units_of_count(count, unix_seconds, units)) {
    raise_range_error();
    return read_done;
  }
  instant = instant_of_units(units);
  return read_done;
}

void set_discord_markup_style(int style) { markup_style = style; }

char* put_discord_markup(const Instant& instant, char* out) {
  // The floor goes towards the past: half a second before 1970 is written as -1, not 0.
  const I128 seconds = ticks_at(units_since_epoch(instant, unix_seconds), unix_seconds, 0);
  if (seconds > last_second) return nullptr;
  std::memcpy(out, "<t:", 3);
  out = put_count(out + 3, seconds, 0);
  *out++ = ':';
  *out++ = markup_style >= 0 ? discord_markup_styles[markup_style] : 'F';
  *out++ = '>';
  return out;
}

}  // namespace tessarin
