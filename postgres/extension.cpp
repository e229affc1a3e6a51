// The engine in PostgreSQL, as the extension tessarin (CREATE EXTENSION
// tessarin; its functions are declared in tessarin--VERSION.sql):
//   tessarin_convert(text, key [, zone])        -> text
//   tessarin_convert(uuid, key [, zone])        -> text
//   tessarin_try_convert(text, key [, zone])    -> text, NULL where refused
//   tessarin_message(text)                      -> the refusal's message
//   tessarin_timestamptz(text)                  -> timestamptz
//   tessarin_from_timestamptz(timestamptz, key [, zone]) -> text
// A text is read as the one moment it writes, never as now or a moment
// relative to the clock, and local time is UTC's unless a zone is given, so
// that every function is IMMUTABLE: the same arguments always give the same
// answer. A refused text is an ERROR with the engine's message, SQLSTATE
// 22008 (datetime_field_overflow) where a value lies outside its range and
// 22007 (invalid_datetime_format) otherwise; a key or zone of no name is
// 22023 (invalid_parameter_value).
//
// PostgreSQL reports errors by longjmp, which must never cross a C++ frame
// that owns something: the engine is called from noexcept functions that
// answer with a message, and ereport is called only after they return.
extern "C" {
#include "postgres.h"

#include "fmgr.h"
#include "utils/builtins.h"
#include "utils/timestamp.h"
#include "utils/uuid.h"

PG_MODULE_MAGIC;
}

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/time_zone.hpp"

namespace {

// PostgreSQL's epoch, 2000-01-01T00:00:00Z, in microseconds after Unix's.
constexpr std::int64_t postgres_epoch_us = INT64_C(946684800000000);

// An output key and a zone by the names a call gives, kept in the
// function's own memory (fn_extra) from one call to the next, so that a
// query over many rows looks each name up once.
struct Lookup {
  char key_name[64] = "";
  bool key_kept = false;  // key is key_name's (a name too long is looked up each call)
  tessarin::ResolvedKey key;
  char zone_name[64] = "";
  bool zone_kept = false;
  const tessarin::TimeZone* zone = nullptr;
};

// What one call of the engine answers: the text written, or the message.
struct Answer {
  char text[tessarin::longest_text + 1];
  int length = -1;
  const char* message = nullptr;
  bool text_refused = false;  // by the text itself
  bool argument_refused = false;  // a key or zone of no name
};

bool same_name(const char* kept, std::size_t room, std::string_view name) {
  return name.size() < room && std::strncmp(kept, name.data(), name.size()) == 0 && kept[name.size()] == '\0';
}

// Whether name fits in kept, where it then is.
bool keep_name(char* kept, std::size_t room, std::string_view name) {
  if (name.size() >= room) return false;
  std::memcpy(kept, name.data(), name.size());
  kept[name.size()] = '\0';
  return true;
}

// The key named key_name, found once and kept in lookup; false with the
// engine's message for a key of no notation.
bool find_key(Lookup& lookup, std::string_view key_name, const char*& message) noexcept {
  if (lookup.key_kept && same_name(lookup.key_name, sizeof lookup.key_name, key_name)) return true;
  lookup.key_kept = false;
  try {
    const std::string key = tessarin::output_key_named(key_name);
    if (key.empty()) {
      message = tessarin::unknown_output_key_message();
      return false;
    }
    lookup.key = tessarin::resolve_output_key(key);
    lookup.key_kept = keep_name(lookup.key_name, sizeof lookup.key_name, key_name);
    return true;
  } catch (...) {
    message = "Error: out of memory.";
    return false;
  }
}

// The zone named zone_name (UTC for none), found once and kept; false with
// the engine's message for a name of no zone.
bool find_zone(Lookup& lookup, std::string_view zone_name, const char*& message) noexcept {
  if (lookup.zone_kept && same_name(lookup.zone_name, sizeof lookup.zone_name, zone_name)) return true;
  lookup.zone_kept = false;
  try {
    lookup.zone = tessarin::find_time_zone(zone_name.empty() ? std::string_view("UTC") : zone_name);
  } catch (...) {
    lookup.zone = nullptr;
  }
  if (lookup.zone == nullptr) {
    message = tessarin::unknown_time_zone_message;
    return false;
  }
  lookup.zone_kept = keep_name(lookup.zone_name, sizeof lookup.zone_name, zone_name);
  return true;
}

// The text converted by key_name with local time in zone_name.
void convert(Lookup& lookup, std::string_view text, std::string_view key_name, std::string_view zone_name,
             Answer& answer) noexcept {
  if (!find_key(lookup, key_name, answer.message) || !find_zone(lookup, zone_name, answer.message)) {
    answer.argument_refused = true;
    return;
  }
  try {
    tessarin::set_local_time_zone(lookup.zone);
    const char* end = tessarin::convert_timestamp_into(text, lookup.key, answer.text, answer.message);
    if (end != nullptr) answer.length = static_cast<int>(end - answer.text);
    answer.text_refused = end == nullptr;
  } catch (...) {
    answer.message = "Error: out of memory.";
  }
}

Lookup& lookup_of(FunctionCallInfo fcinfo) {
  if (fcinfo->flinfo->fn_extra == nullptr) {
    void* room = MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof(Lookup));
    fcinfo->flinfo->fn_extra = new (room) Lookup;
  }
  return *static_cast<Lookup*>(fcinfo->flinfo->fn_extra);
}

std::string_view view_of(const text* value) {
  return {VARDATA_ANY(value), VARSIZE_ANY_EXHDR(value)};
}

std::string_view zone_argument(FunctionCallInfo fcinfo, int argument) {
  return PG_NARGS() > argument ? view_of(PG_GETARG_TEXT_PP(argument)) : std::string_view();
}

[[noreturn]] void refuse(const Answer& answer) {
  const int code = answer.argument_refused                      ? ERRCODE_INVALID_PARAMETER_VALUE
                   : tessarin::is_range_message(answer.message) ? ERRCODE_DATETIME_FIELD_OVERFLOW
                                                                : ERRCODE_INVALID_DATETIME_FORMAT;
  ereport(ERROR, (errcode(code), errmsg("%s", answer.message)));
  pg_unreachable();
}

Datum text_of(const Answer& answer) {
  if (answer.length < 0) refuse(answer);
  return PointerGetDatum(cstring_to_text_with_len(answer.text, answer.length));
}

// The canonical text of a uuid, as the engine's identifier reader takes it.
void put_uuid(const pg_uuid_t& uuid, char* out) {
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < UUID_LEN; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = digits[uuid.data[i] >> 4];
    *out++ = digits[uuid.data[i] & 15];
  }
  *out = '\0';
}

}  // namespace

extern "C" {

PG_FUNCTION_INFO_V1(tessarin_convert_text);
PG_FUNCTION_INFO_V1(tessarin_try_convert);
PG_FUNCTION_INFO_V1(tessarin_message);
PG_FUNCTION_INFO_V1(tessarin_convert_uuid);
PG_FUNCTION_INFO_V1(tessarin_timestamptz);
PG_FUNCTION_INFO_V1(tessarin_from_timestamptz);

// tessarin_convert(text, key [, zone]) -> text
Datum tessarin_convert_text(PG_FUNCTION_ARGS) {
  Answer answer;
  convert(lookup_of(fcinfo), view_of(PG_GETARG_TEXT_PP(0)), view_of(PG_GETARG_TEXT_PP(1)),
          zone_argument(fcinfo, 2), answer);
  return text_of(answer);
}

// tessarin_try_convert(text, key [, zone]) -> text, NULL for a text that
// the engine refuses (a key or zone of no name is still an error: the
// statement's, not a row's).
Datum tessarin_try_convert(PG_FUNCTION_ARGS) {
  Answer answer;
  convert(lookup_of(fcinfo), view_of(PG_GETARG_TEXT_PP(0)), view_of(PG_GETARG_TEXT_PP(1)),
          zone_argument(fcinfo, 2), answer);
  if (answer.text_refused) PG_RETURN_NULL();
  return text_of(answer);
}

// tessarin_message(text) -> text: the engine's message for a text that it
// refuses, NULL for one that it reads.
Datum tessarin_message(PG_FUNCTION_ARGS) {
  Answer answer;
  convert(lookup_of(fcinfo), view_of(PG_GETARG_TEXT_PP(0)), "u", "", answer);
  if (answer.length >= 0) PG_RETURN_NULL();
  return PointerGetDatum(cstring_to_text(answer.message));
}

// tessarin_convert(uuid, key [, zone]) -> text: the moment inside the
// identifier (versions 1, 6 and 7), as its canonical text gives it.
Datum tessarin_convert_uuid(PG_FUNCTION_ARGS) {
  char uuid[2 * UUID_LEN + 5];
  put_uuid(*PG_GETARG_UUID_P(0), uuid);
  Answer answer;
  convert(lookup_of(fcinfo), uuid, view_of(PG_GETARG_TEXT_PP(1)), zone_argument(fcinfo, 2), answer);
  return text_of(answer);
}

// tessarin_timestamptz(text) -> timestamptz: the moment's microsecond,
// rounded towards the past as the count writers round.
Datum tessarin_timestamptz(PG_FUNCTION_ARGS) {
  Answer answer;
  convert(lookup_of(fcinfo), view_of(PG_GETARG_TEXT_PP(0)), "us", "", answer);
  if (answer.length < 0) refuse(answer);
  tessarin::I128 us = 0;
  const bool counted = tessarin::count_in_text(std::string_view(answer.text, answer.length), 2, us);
  us -= postgres_epoch_us;
  if (!counted || us < std::numeric_limits<std::int64_t>::min() || us > std::numeric_limits<std::int64_t>::max() ||
      !IS_VALID_TIMESTAMP(static_cast<TimestampTz>(us))) {
    answer.message = tessarin::out_of_range_message;
    refuse(answer);
  }
  PG_RETURN_TIMESTAMPTZ(static_cast<TimestampTz>(us));
}

// tessarin_from_timestamptz(timestamptz, key [, zone]) -> text: the
// microsecond written by key; infinity has no notation's text.
Datum tessarin_from_timestamptz(PG_FUNCTION_ARGS) {
  const TimestampTz moment = PG_GETARG_TIMESTAMPTZ(0);
  Answer answer;
  if (TIMESTAMP_NOT_FINITE(moment)) {
    answer.message = tessarin::out_of_range_message;
    refuse(answer);
  }
  // "U", a sign and at most 19 digits, then "us" (a valid timestamptz plus
  // PostgreSQL's epoch may pass 2^63).
  char count[32] = "U";
  char* end = tessarin::put_count(count + 1, tessarin::I128{moment} + postgres_epoch_us, 0);
  std::memcpy(end, "us", 3);
  convert(lookup_of(fcinfo), count, view_of(PG_GETARG_TEXT_PP(1)), zone_argument(fcinfo, 2), answer);
  return text_of(answer);
}

}  // extern "C"
