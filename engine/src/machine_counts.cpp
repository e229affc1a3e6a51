#include "tessarin/machine_counts.hpp"

#include "tessarin/count.hpp"

namespace tessarin {

namespace {

constexpr std::uint32_t seconds_per_day = 86400;
constexpr I128 no_limit = static_cast<I128>(U128{1} << 120);
constexpr I128 day_units = static_cast<I128>(U128{seconds_per_day} << 32);

struct MachineCount {
  const char* name;   // lower case, before ":"
  CountScale scale;
  unsigned syntax;    // CountSyntax
  unsigned decimals;  // written after the point
  I128 lowest;        // whole ticks, both ends included
  I128 highest;
  const char* malformed;
  const char* out_of_range;
};

constexpr MachineCount filetime{
    "filetime", {seconds_of_1601_01_01, 1, 10000000}, count_hex, 0, 0,
    static_cast<I128>(~U64{0}),
    "Error: malformed FILETIME; it is a count of 100 ns, in decimal or after 0x.",
    "Error: a FILETIME counts from 1601-01-01 up to 2^64 - 1."};
constexpr MachineCount dotnet_ticks{
    "ticks", {seconds_of_0001_01_01_gregorian, 1, 10000000}, 0, 0, 0,
    3155378975999999999,  // 9999-12-31T23:59:59.9999999
    "Error: malformed .NET ticks; they are a count of 100 ns in decimal.",
    "Error: .NET ticks count from 0001-01-01 to 9999-12-31."};
constexpr MachineCount excel{
    "excel", {seconds_of_1899_12_30, seconds_per_day, 1}, count_decimals, 6, 0, no_limit,
    "Error: malformed Excel serial date; it is a count of days, with any decimals.",
    "Error: an Excel serial date counts from 0, 1899-12-31."};
constexpr MachineCount excel1904{
    "excel1904", {seconds_of_1904_01_01, seconds_per_day, 1}, count_decimals, 6, 0, no_limit,
    "Error: malformed Excel serial date; it is a count of days, with any decimals.",
    "Error: an Excel 1904 serial date counts from 0, 1904-01-01."};
constexpr MachineCount cocoa{
    "cocoa", {seconds_of_2001_01_01, 1, 1}, count_signed | count_decimals, 6, -no_limit, no_limit,
    "Error: malformed Cocoa time; it is a count of seconds, with any decimals.",
    "Error: date is out of acceptable range."};
constexpr MachineCount webkit{
    "webkit", {seconds_of_1601_01_01, 1, 1000000}, count_signed, 0,
    -static_cast<I128>(U64{1} << 63), static_cast<I128>((U64{1} << 63) - 1),
    "Error: malformed WebKit time; it is a count of microseconds in decimal.",
    "Error: WebKit time is a 64-bit count of microseconds."};
constexpr MachineCount ntp{
    "ntp", {seconds_of_1900_01_01, 1, 1}, count_decimals | count_hex | count_hex_fraction, 0, 0,
    no_limit,
    "Error: malformed NTP time; it is seconds, with decimals or as 0x and 8.8 hexadecimal digits.",
    "Error: NTP time counts from 1900-01-01."};

// Excel's 1900 system: serials below 60 are a day later than true.
constexpr bool is_excel_1900(const MachineCount& count) { return &count == &excel; }

// Whether text begins with name and ":", the name in any case.
bool begins_with_name(const char* text, std::size_t length, const char* name, std::size_t& after) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= length || (text[i] | 0x20) != name[i]) return false;
  }
  if (i >= length || text[i] != ':') return false;
  after = i + 1;
  return true;
}

int read_count_text(const MachineCount& count, const char* text, const char* end,
                    Instant& instant) {
  CountText parsed;
  if (!parse_count(text, end, count.syntax, parsed)) {
    show_message(count.malformed);
    return read_rejected;
  }
  U128 units;
  if (!units_of_count(parsed, count.scale, units)) {
    if (count.lowest == -no_limit) {
      raise_range_error();  // the instant's own range is the count's
      return read_done;
    }
    show_message(count.out_of_range);
    return read_rejected;
  }
  I128 since = static_cast<I128>(units) - static_cast<I128>(U128{count.scale.epoch} << 32);
  const I128 ticks = ticks_at(since, count.scale, 0);
  if (ticks < count.lowest || ticks > count.highest) {
    show_message(count.out_of_range);
    return read_rejected;
  }
  if (is_excel_1900(count) && since < 61 * day_units) {
    if (since >= 60 * day_units) {
      show_message("Error: Excel's serial 60 is 1900-02-29, a day that never was.");
      return read_rejected;
    }
    since += day_units;
  }
  instant = instant_of_units(static_cast<U128>(since + static_cast<I128>(U128{count.scale.epoch} << 32)));
  return read_done;
}

int read_named(const MachineCount& count, const char* text, std::size_t length, Instant& instant) {
  std::size_t after;
  if (!begins_with_name(text, length, count.name, after)) return read_not_mine;
  return read_count_text(count, text + after, text + length, instant);
}

char* put_named(const MachineCount& count, const Instant& instant, char* out) {
  I128 since = units_since_epoch(instant, count.scale);
  if (is_excel_1900(count) && since < 61 * day_units) since -= day_units;
  const I128 ticks = ticks_at(since, count.scale, 0);
  if (ticks < count.lowest || ticks > count.highest) return nullptr;
  for (const char* p = count.name; *p != '\0'; ++p) *out++ = *p;
  *out++ = ':';
  if (&count != &ntp) return put_count(out, ticks_at(since, count.scale, count.decimals), count.decimals);
  // NTP: the seconds in 8 hexadecimal digits or more, and the fraction in 8.
  const U128 units = static_cast<U128>(since);
  *out++ = '0';
  *out++ = 'x';
  out = append_digits(out, static_cast<U64>(units >> 32), 16, 8);
  *out++ = '.';
  return append_digits(out, static_cast<std::uint32_t>(units), 16, 8);
}

}  // namespace

int read_filetime(const char* text, std::size_t length, Instant& instant) {
  return read_named(filetime, text, length, instant);
}
int read_filetime_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(filetime, text, text + length, instant);
}
char* put_filetime(const Instant& instant, char* out) { return put_named(filetime, instant, out); }

int read_dotnet_ticks(const char* text, std::size_t length, Instant& instant) {
  return read_named(dotnet_ticks, text, length, instant);
}
int read_dotnet_ticks_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(dotnet_ticks, text, text + length, instant);
}
char* put_dotnet_ticks(const Instant& instant, char* out) {
  return put_named(dotnet_ticks, instant, out);
}

int read_excel(const char* text, std::size_t length, Instant& instant) {
  return read_named(excel, text, length, instant);
}
int read_excel_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(excel, text, text + length, instant);
}
char* put_excel(const Instant& instant, char* out) { return put_named(excel, instant, out); }

int read_excel1904(const char* text, std::size_t length, Instant& instant) {
  return read_named(excel1904, text, length, instant);
}
int read_excel1904_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(excel1904, text, text + length, instant);
}
char* put_excel1904(const Instant& instant, char* out) { return put_named(excel1904, instant, out); }

int read_cocoa(const char* text, std::size_t length, Instant& instant) {
  return read_named(cocoa, text, length, instant);
}
int read_cocoa_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(cocoa, text, text + length, instant);
}
char* put_cocoa(const Instant& instant, char* out) { return put_named(cocoa, instant, out); }

int read_webkit(const char* text, std::size_t length, Instant& instant) {
  return read_named(webkit, text, length, instant);
}
int read_webkit_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(webkit, text, text + length, instant);
}
char* put_webkit(const Instant& instant, char* out) { return put_named(webkit, instant, out); }

int read_ntp(const char* text, std::size_t length, Instant& instant) {
  return read_named(ntp, text, length, instant);
}
int read_ntp_count(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(ntp, text, text + length, instant);
}
char* put_ntp(const Instant& instant, char* out) { return put_named(ntp, instant, out); }

}  // namespace tessarin
