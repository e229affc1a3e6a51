#include "tessarin/unix_time.hpp"

#include <cstddef>
#include <cstring>

namespace tessarin {

namespace {
constexpr char malformed_unix_date[] = "Error: malformed Unix date.";

// 10^19 - 1 < 2^64 - 1 < 10^20 - 1.
constexpr std::ptrdiff_t max_digits_without_overflow = 19;

// The instant of a count of seconds before or after 1970. Out of the
// Instant's range either way: before the reckoning epoch (negative count >
// unix_epoch) or after 2^64 - 1 s.
void set_count(Instant& instant, bool negative, U64 count) {
  instant.seconds = negative ? u64_sub(unix_epoch, count) : u64_add(unix_epoch, count);
  instant.fraction = 0;
}

// The count after "U" and the sign, up to the end, when it is not plain
// decimal of up to 19 digits: hexadecimal after "0x", more digits (a count
// beyond 2^64 - 1 raises the range error), or malformed.
[[gnu::noinline]] int read_other_count(const char* p, const char* end, bool negative,
                                       Instant& instant) {
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // A letter here is a count in the wrong base ("U1f"), not a new notation.
  const char* after = p;
  const U64 count = is_ascii_alnum(*p) ? digits_to_u64(p, &after, base) : 0;
  if (after == p || after != end) {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  set_count(instant, negative, count);
  return read_done;
}

// The text of both writers: "U", "-", "0x" and 20 digits at the most.
thread_local char unix_text[longest_text + 1];
}  // namespace

int read_unix(const char* text, Instant& instant) {
  return read_unix_counted(text, std::strlen(text), instant);
}

int read_unix_counted(const char* text, std::size_t length, Instant& instant) {
  const char* p = text;
  const char* const end = text + length;
  if (*p != 'U' && *p != 'u') return read_not_mine;
  ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The common case here, the rest out of line: 1 to 19 decimal digits,
  // which cannot overflow.
  U64 count;
  if (p != end && end - p <= max_digits_without_overflow &&
      detail::read_decimal_run(p, end, count)) {
    set_count(instant, negative, count);
    return read_done;
  }
  return read_other_count(p, end, negative, instant);
}

char* put_unix_in_base(const Instant& instant, char* out, unsigned base) {
  const bool after_epoch = u64_le(unix_epoch, instant.seconds);
  // Neither difference can wrap: the smaller value is subtracted.
  const U64 count = after_epoch ? instant.seconds - unix_epoch : unix_epoch - instant.seconds;
  *out++ = 'U';
  if (!after_epoch) *out++ = '-';
  if (base == 16) {
    *out++ = '0';
    *out++ = 'x';
  }
  return base == 16 ? append_digits(out, count, 16, 1) : put_decimal(out, count);
}

char* put_unix(const Instant& instant, char* out) { return put_unix_in_base(instant, out, 10); }
char* put_unix_hex(const Instant& instant, char* out) {
  return put_unix_in_base(instant, out, 16);
}
const char* write_unix(const Instant& instant) {
  return write_in_buffer(unix_text, put_unix, instant);
}
const char* write_unix_hex(const Instant& instant) {
  return write_in_buffer(unix_text, put_unix_hex, instant);
}

}  // namespace tessarin
