// The engine in SQLite, as a loadable extension:
//   SELECT load_extension('libtessarin_sqlite');
//   SELECT tessarin_convert('2026-12-24T04:01:02+01:00', 'u');  -- 'U1798081262'
// tessarin_convert(text, key[, 'null']), tessarin_unix(text),
// tessarin_unix_ms(text) and tessarin_iso(text). A text is read as
// tessarin-convert reads a file's bytes (SQLite's texts are UTF-8), blanks
// around it dropped, and always as the one moment it writes: never as now
// or a moment relative to the clock, so that every function is
// deterministic and innocuous. NULL gives NULL; a refused text is an SQL
// error with the engine's message, or NULL where the third argument of
// tessarin_convert is 'null'.
#include <sqlite3ext.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"

SQLITE_EXTENSION_INIT1

namespace {

// An output key by the name that the statement gives, looked up once a
// statement where the name is a constant (SQLite keeps it as auxiliary data).
struct Key {
  tessarin::ResolvedKey resolved;
};

const Key* key_of(sqlite3_context* context, sqlite3_value* name, int argument) {
  if (const auto* kept = static_cast<const Key*>(sqlite3_get_auxdata(context, argument))) return kept;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(name));
  const std::string key = tessarin::output_key_named(text != nullptr ? text : "");
  if (key.empty()) {
    sqlite3_result_error(context, tessarin::unknown_output_key_message(), -1);
    return nullptr;
  }
  auto* made = new Key{tessarin::resolve_output_key(key)};
  sqlite3_set_auxdata(context, argument, made, [](void* data) { delete static_cast<Key*>(data); });
  // SQLite may have dropped it at once; then it is this call's alone.
  if (const auto* kept = static_cast<const Key*>(sqlite3_get_auxdata(context, argument))) return kept;
  static thread_local Key only;
  only.resolved = tessarin::resolve_output_key(key);
  return &only;
}

// The text of value converted in the notation of key into out (room for
// longest_text); its length, or -1 with the engine's message in message.
int convert(sqlite3_value* value, const tessarin::ResolvedKey& key, char* out, const char*& message) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
  const char* end = tessarin::convert_timestamp_into(std::string_view(bytes, size), key, out, message);
  return end != nullptr ? static_cast<int>(end - out) : -1;
}

void tessarin_convert(sqlite3_context* context, int count, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const Key* key = key_of(context, values[1], 1);
  if (key == nullptr) return;
  bool null_when_refused = false;
  if (count == 3) {
    const auto* how = reinterpret_cast<const char*>(sqlite3_value_text(values[2]));
    if (how == nullptr || std::strcmp(how, "null") != 0) {
      return sqlite3_result_error(context, "tessarin_convert's third argument is 'null'.", -1);
    }
    null_when_refused = true;
  }
  char out[tessarin::longest_text + 1];
  const char* message = nullptr;
  const int length = convert(values[0], key->resolved, out, message);
  if (length < 0) {
    return null_when_refused ? sqlite3_result_null(context) : sqlite3_result_error(context, message, -1);
  }
  sqlite3_result_text(context, out, length, SQLITE_TRANSIENT);
}

// A Unix count of the unit of key ("u" or "ms") as an integer: the count's
// digits after "U" and before the unit (unit_length of them), each moment
// rounded down as the count writers round; a count beyond int64 is refused.
void unix_count(sqlite3_context* context, sqlite3_value* value, const tessarin::ResolvedKey& key,
                std::size_t unit_length) {
  if (sqlite3_value_type(value) == SQLITE_NULL) return sqlite3_result_null(context);
  char out[tessarin::longest_text + 1];
  const char* message = nullptr;
  const int length = convert(value, key, out, message);
  if (length < 0) return sqlite3_result_error(context, message, -1);
  tessarin::I128 count = 0;
  if (!tessarin::count_in_text(std::string_view(out, static_cast<std::size_t>(length)), unit_length, count) ||
      count < std::numeric_limits<std::int64_t>::min() || count > std::numeric_limits<std::int64_t>::max()) {
    return sqlite3_result_error(context, "Error: the count is beyond SQLite's 64-bit integers.", -1);
  }
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(count));
}

const tessarin::ResolvedKey& resolved(const char* key) {
  // The table's own keys: each resolves.
  static thread_local std::vector<std::pair<const char*, tessarin::ResolvedKey>> known;
  for (const auto& [name, row] : known) {
    if (name == key) return row;
  }
  known.emplace_back(key, tessarin::resolve_output_key(key));
  return known.back().second;
}

void tessarin_unix(sqlite3_context* context, int, sqlite3_value** values) {
  unix_count(context, values[0], resolved("u"), 0);
}

void tessarin_unix_ms(sqlite3_context* context, int, sqlite3_value** values) {
  unix_count(context, values[0], resolved("ms"), 2);
}

void tessarin_iso(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  char out[tessarin::longest_text + 1];
  const char* message = nullptr;
  const int length = convert(values[0], resolved("i"), out, message);
  if (length < 0) return sqlite3_result_error(context, message, -1);
  sqlite3_result_text(context, out, length, SQLITE_TRANSIENT);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_tessarinsqlite_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  static_cast<void>(error);
  constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int result = SQLITE_OK;
  for (const int arguments : {2, 3}) {
    if (result == SQLITE_OK) {
      result = sqlite3_create_function(db, "tessarin_convert", arguments, flags, nullptr,
                                       tessarin_convert, nullptr, nullptr);
    }
  }
  if (result == SQLITE_OK) {
    result = sqlite3_create_function(db, "tessarin_unix", 1, flags, nullptr, tessarin_unix, nullptr, nullptr);
  }
  if (result == SQLITE_OK) {
    result = sqlite3_create_function(db, "tessarin_unix_ms", 1, flags, nullptr, tessarin_unix_ms,
                                     nullptr, nullptr);
  }
  if (result == SQLITE_OK) {
    result = sqlite3_create_function(db, "tessarin_iso", 1, flags, nullptr, tessarin_iso, nullptr, nullptr);
  }
  return result;
}
