#include "tessarin/unix_time.hpp"

#include <cstddef>
#include <cstring>

namespace tessarin {

namespace {
constexpr char malformed_unix_date[] = "Error: malformed Unix date.";

// 10^19 - 1 < 2^64 - 1 < 10^20 - 1.
constexpr std::ptrdiff_t max_digits_without_overflow = 19;

// The count after "U" and the sign, in decimal or after "0x" in hexadecimal,
// up to the end of the text; false when it is malformed. A count beyond
// 2^64 - 1 raises the range error.
bool read_count(const char* p, const char* end, U64& count) {
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // A letter here is a count in the wrong base ("U1f"), not a new notation.
  if (!is_ascii_alnum(*p)) return false;
  count = digits_to_u64(p, &p, base);
  return p == end;
}

// The text of both writers: "U", "-", "0x" and 20 digits at the most.
char unix_text[longest_text + 1];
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
  U64 count = 0;
  // The common case first: 1 to 19 decimal digits, which cannot overflow.
  const bool plain_decimal = p != end && end - p <= max_digits_without_overflow &&
                             detail::read_decimal_run(p, end, count);
  if (!plain_decimal && !read_count(p, end, count)) {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  // Out of the Instant's range either way: before the reckoning epoch
  // (negative count > unix_epoch) or after 2^64 - 1 s.
  instant.seconds = negative ? u64_sub(unix_epoch, count) : u64_add(unix_epoch, count);
  instant.fraction = 0;
  return read_done;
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
  return append_digits(out, count, base, 1);
}

char* put_unix(const Instant& instant, char* out) { return put_unix_in_base(instant, out, 10); }
char* put_unix_hex(const Instant& instant, char* out) {
  return put_unix_in_base(instant, out, 16);
}
const char* write_unix(const Instant& instant) { return write_in_buffer(unix_text, put_unix, instant); }
const char* write_unix_hex(const Instant& instant) {
  return write_in_buffer(unix_text, put_unix_hex, instant);
}

}  // namespace tessarin
