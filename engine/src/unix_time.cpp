#include "tessarin/unix_time.hpp"

#include <cstring>

namespace tessarin {

namespace {
constexpr char malformed_unix_date[] = "Error: malformed Unix date.";

// "U", "-", "0x" and 20 digits at the most, and the terminator.
char unix_text[32];
}  // namespace

int read_unix(const char* text, Instant& instant) {
  const char* p = text;
  if (*p != 'U' && *p != 'u') return read_not_mine;
  ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // A letter here is a count in the wrong base ("U1f"), not a new notation.
  if (!is_ascii_alnum(*p)) {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  const char* end = nullptr;
  const U64 count = digits_to_u64(p, &end, base);
  if (*end != '\0') {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  // Out of the Instant's range either way: before the reckoning epoch
  // (negative count > unix_epoch) or after 2^64 - 1 s.
  instant.seconds = negative ? u64_sub(unix_epoch, count) : u64_add(unix_epoch, count);
  instant.fraction = 0;
  return read_done;
}

const char* write_unix_in_base(const Instant& instant, unsigned base, const char* prefix) {
  const bool after_epoch = u64_le(unix_epoch, instant.seconds);
  // Neither difference can wrap: the smaller value is subtracted.
  const U64 count = after_epoch ? instant.seconds - unix_epoch : unix_epoch - instant.seconds;
  char* out = unix_text;
  *out++ = 'U';
  if (!after_epoch) *out++ = '-';
  const std::size_t prefix_length = std::strlen(prefix);
  std::memcpy(out, prefix, prefix_length);
  out = append_digits(out + prefix_length, count, base, 1);
  *out = '\0';
  return unix_text;
}

const char* write_unix(const Instant& instant) { return write_unix_in_base(instant, 10, ""); }

const char* write_unix_hex(const Instant& instant) {
  return write_unix_in_base(instant, 16, "0x");
}

}  // namespace tessarin
