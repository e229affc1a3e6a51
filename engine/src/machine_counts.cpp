#include "tessarin/machine_counts.hpp"

#include <iterator>

#include "tessarin/count.hpp"

namespace tessarin {

namespace {

constexpr std::uint32_t seconds_per_day = 86400;
// For counts of seconds or days without a bound of their own. An Instant's seconds fit in 64 bits,
// so ticks written from one stay far inside 2^120.
constexpr I128 no_limit = static_cast<I128>(U128{1} << 120);
constexpr I128 day_units = static_cast<I128>(U128{seconds_per_day} << 32);

struct CountRules {
  const char* name;  // lower case, before ":"
  CountScale scale;
  // CountSyntax. Every count takes a sign: one below its zero is read, and
  // gets the range of its row rather than a malformed count's message.
  unsigned syntax;
  unsigned decimals;  // written after the point
  I128 lowest;        // whole ticks, both ends included
  I128 highest;
  const char* malformed;
  const char* out_of_range;  // nullptr: the Instant's own range error
  // A snowflake's ticks are its bits above the lowest shift, which hold
  // other things (a worker, a sequence), plus offset: the ticks of its
  // epoch after the scale's whole second.
  unsigned shift = 0;
  I128 offset = 0;
};

constexpr CountRules filetime{
    "filetime",
    {seconds_of_1601_01_01, 1, 10000000},
    count_signed | count_hex,
    0,
    0,
    static_cast<I128>(~U64{0}),
    "Error: malformed FILETIME; it is a count of 100 ns, in decimal or after 0x.",
    machine_count_range_message(MachineCount::filetime)};
constexpr CountRules dotnet_ticks{
    "ticks",
    {seconds_of_0001_01_01_gregorian, 1, 10000000},
    count_signed,
    0,
    0,
    3155378975999999999,  // 9999-12-31T23:59:59.9999999
    "Error: malformed .NET ticks; they are a count of 100 ns in decimal.",
    machine_count_range_message(MachineCount::dotnet_ticks)};
constexpr char malformed_excel[] =
    "Error: malformed Excel serial date; it is a count of days, with any decimals.";
constexpr CountRules excel{
    "excel",
    {seconds_of_1899_12_30, seconds_per_day, 1},
    count_signed | count_decimals,
    6,
    0,
    no_limit,
    malformed_excel,
    machine_count_range_message(MachineCount::excel)};
constexpr CountRules excel1904{
    "excel1904",
    {seconds_of_1904_01_01, seconds_per_day, 1},
    count_signed | count_decimals,
    6,
    0,
    no_limit,
    malformed_excel,
    machine_count_range_message(MachineCount::excel1904)};
constexpr CountRules cocoa{
    "cocoa",
    {seconds_of_2001_01_01, 1, 1},
    count_signed | count_decimals,
    6,
    -no_limit,
    no_limit,
    "Error: malformed Cocoa time; it is a count of seconds, with any decimals.",
    nullptr};
constexpr CountRules webkit{
    "webkit",
    {seconds_of_1601_01_01, 1, 1000000},
    count_signed,
    0,
    -static_cast<I128>(U64{1} << 63),
    static_cast<I128>((U64{1} << 63) - 1),
    "Error: malformed WebKit time; it is a count of microseconds in decimal.",
    machine_count_range_message(MachineCount::webkit)};
constexpr CountRules ntp{
    "ntp",
    {seconds_of_1900_01_01, 1, 1},
    count_signed | count_decimals | count_hex | count_hex_fraction,
    0,
    0,
    no_limit,
    "Error: malformed NTP time; it is seconds, with decimals or as 0x and 8.8 hexadecimal digits.",
    machine_count_range_message(MachineCount::ntp)};

constexpr unsigned snowflake_shift = 22;
constexpr CountRules discord{
    "discord",
    {unix_epoch + 1420070400, 1, 1000},  // 2015-01-01T00:00:00Z
    count_signed,
    0,
    0,
    static_cast<I128>(~U64{0}),
    "Error: malformed Discord snowflake; it is an ID in decimal.",
    machine_count_range_message(MachineCount::discord),
    snowflake_shift};
constexpr CountRules twitter{
    "twitter",
    {unix_epoch + 1288834974, 1, 1000},  // and 657 ms: 1288834974657 ms
    count_signed,
    0,
    0,
    static_cast<I128>((U64{1} << 63) - 1),
    "Error: malformed X (Twitter) snowflake; it is an ID in decimal.",
    machine_count_range_message(MachineCount::twitter),
    snowflake_shift,
    657};

// The counts by their names, in the order of MachineCount.
constexpr const CountRules* counts[] = {&filetime, &dotnet_ticks, &excel, &excel1904, &cocoa,
                                        &webkit,   &ntp,          &discord, &twitter};
constexpr const CountRules& count_of(MachineCount count) { return *counts[static_cast<std::size_t>(count)]; }

// Excel's 1900 system: serials below 60 are a day later than true.
constexpr bool is_excel_1900(const CountRules& count) { return &count == &excel; }

// The counts' names and ':', in the order of counts.
struct NamesOfCounts {
  LeadingWord word[std::size(counts)];
};
constexpr NamesOfCounts names_of_counts = [] {
  NamesOfCounts names{};
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    names.word[i] = leading_word(counts[i]->name);
  }
  return names;
}();

[[gnu::always_inline]] inline int read_count_text(const CountRules& count, const char* text,
                                                 const char* end, Instant& instant) {
  CountText parsed;
  if (!parse_count(text, end, count.syntax, parsed)) {
    show_message(count.malformed);
    return read_rejected;
  }
  // A count beyond its own bounds gets its row's message; one within them
  // whose moment lies outside the instant's range, the range error.
  const I128 whole = parsed.negative ? -static_cast<I128>(parsed.whole)
                                     : static_cast<I128>(parsed.whole);  // |whole| <= 2^100
  if (count.out_of_range != nullptr && (whole < count.lowest || whole > count.highest)) {
    show_message(count.out_of_range);
    return read_rejected;
  }
  if (count.shift != 0) parsed.whole = (parsed.whole >> count.shift) + static_cast<U128>(count.offset);
  U128 units;
  if (!units_of_count(parsed, count.scale, units)) {
    raise_range_error();
    return read_done;
  }
  I128 since = static_cast<I128>(units) - static_cast<I128>(U128{count.scale.epoch} << 32);
  // A whole count is its own ticks: only a fraction can take them past a
  // bound (below zero a tick lower, or up to the next tick).
  if (const I128 ticks = parsed.fraction == nullptr ? whole : ticks_at(since, count.scale, 0);
      ticks < count.lowest || ticks > count.highest) {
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
  instant =
      instant_of_units(static_cast<U128>(since + static_cast<I128>(U128{count.scale.epoch} << 32)));
  return read_done;
}

// Each count's readers on their own, the rules constants in them.
template <MachineCount which>
[[gnu::flatten]] int read_named(const char* text, std::size_t length, Instant& instant) {
  const LeadingWord& name = names_of_counts.word[static_cast<std::size_t>(which)];
  if (!begins_with_word(text, length, name)) return read_not_mine;
  return read_count_text(count_of(which), text + name.length,
                         text + length, instant);
}
template <MachineCount which>
[[gnu::flatten]] int read_alone(const char* text, std::size_t length, Instant& instant) {
  return read_count_text(count_of(which), text, text + length, instant);
}
using CountReader = int (*)(const char*, std::size_t, Instant&);
constexpr CountReader named_readers[] = {
    read_named<MachineCount::filetime>, read_named<MachineCount::dotnet_ticks>,
    read_named<MachineCount::excel>,    read_named<MachineCount::excel1904>,
    read_named<MachineCount::cocoa>,    read_named<MachineCount::webkit>,
    read_named<MachineCount::ntp>,      read_named<MachineCount::discord>,
    read_named<MachineCount::twitter>};
constexpr CountReader alone_readers[] = {
    read_alone<MachineCount::filetime>, read_alone<MachineCount::dotnet_ticks>,
    read_alone<MachineCount::excel>,    read_alone<MachineCount::excel1904>,
    read_alone<MachineCount::cocoa>,    read_alone<MachineCount::webkit>,
    read_alone<MachineCount::ntp>,      read_alone<MachineCount::discord>,
    read_alone<MachineCount::twitter>};

[[gnu::always_inline]] inline char* put_named(const CountRules& count, const Instant& instant,
                                             char* out) {
  I128 since = units_since_epoch(instant, count.scale);
  if (is_excel_1900(count) && since < 61 * day_units) since -= day_units;
  I128 ticks = ticks_at(since, count.scale, 0);
  // A snowflake: the smallest ID of the tick.
  if (count.shift != 0) {
    ticks -= count.offset;
    if (ticks < 0 || ticks > (count.highest >> count.shift)) return nullptr;
    ticks <<= count.shift;
  }
  if (ticks < count.lowest || ticks > count.highest) return nullptr;
  for (const char* p = count.name; *p != '\0'; ++p) *out++ = *p;
  *out++ = ':';
  if (count.shift != 0) return put_count(out, ticks, 0);
  if (&count != &ntp)
    return put_count(out, ticks_at(since, count.scale, count.decimals), count.decimals);
  // NTP: the seconds in 8 hexadecimal digits or more, and the fraction in 8.
  const U128 units = static_cast<U128>(since);
  *out++ = '0';
  *out++ = 'x';
  out = append_digits(out, static_cast<U64>(units >> 32), 16, 8);
  *out++ = '.';
  return append_digits(out, static_cast<std::uint32_t>(units), 16, 8);
}

template <MachineCount which>
[[gnu::flatten]] char* put_named_of(const Instant& instant, char* out) {
  return put_named(count_of(which), instant, out);
}
constexpr TextWriter named_writers[] = {
    put_named_of<MachineCount::filetime>, put_named_of<MachineCount::dotnet_ticks>,
    put_named_of<MachineCount::excel>,    put_named_of<MachineCount::excel1904>,
    put_named_of<MachineCount::cocoa>,    put_named_of<MachineCount::webkit>,
    put_named_of<MachineCount::ntp>,      put_named_of<MachineCount::discord>,
    put_named_of<MachineCount::twitter>};

}  // namespace

int read_machine_count(MachineCount count, const char* text, std::size_t length, Instant& instant) {
  return named_readers[static_cast<std::size_t>(count)](text, length, instant);
}

int read_machine_count_alone(MachineCount count, const char* text, std::size_t length,
                             Instant& instant) {
  return alone_readers[static_cast<std::size_t>(count)](text, length, instant);
}

char* put_machine_count(MachineCount count, const Instant& instant, char* out) {
  return named_writers[static_cast<std::size_t>(count)](instant, out);
}

}  // namespace tessarin
