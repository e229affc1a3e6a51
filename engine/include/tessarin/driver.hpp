// The format table and the conversion driver: an input is handed to the
// reader that recognises it, and the instant written by the writer that an
// output key chooses. The driver's state (the stardate precision) is kept
// per thread, as the engine's other state is (instant.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessarin/instant.hpp"

namespace tessarin {

class TimeZone;

// How the lists of notations group their rows: the six notations, the
// forms of other programs, machine counts, and the time inside identifiers.
enum class NotationGroup : unsigned char { six, other_programs, machine_counts, identifiers };

// How many digits begin a row's texts before one of the characters that
// may follow them.
struct DigitRun {
  const char* characters;  // nullptr ends a list
  std::uint64_t lengths;   // bit n for n digits; bit 63 for 63 or more
};

// One notation: everything any front end lists or does with it. Every list
// of keys, items, hints, help lines and types is made from this table.
struct Notation {
  // ---- keys
  // The output key that writes it: "s", "jd", "ms", "filetime".
  const char* key = nullptr;
  // Its letter for write_by_key and for a key taken by its first letter;
  // '\0' for a row without one.
  char letter = '\0';
  // The key followed by a digit 0 up to this one is a key too ('6': "s0"
  // to "s6"), or '\0'.
  char last_digit = '\0';
  // The key, ':' and one of these letters is a key too, its digit the
  // letter's place ("discord-markup:R" for "tTdDfFR"), or nullptr.
  const char* digit_letters = nullptr;
  // Sets what the key's digit chooses for the writer, for the calling
  // thread (-1: the key alone); nullptr for a row without digits.
  void (*set_digit)(int digit) = nullptr;
  // Its key is "+" and a pattern after it ("+%Y-%m-%d"), not a name.
  bool pattern = false;
  // A key of it may name its own zone after "@" ("l@Asia/Tokyo"): it
  // writes local time.
  bool takes_zone = false;
  const char* long_name = nullptr;  // "stardate", "unix-ms"
  // The key the long name stands for when it is not key ("s4").
  const char* long_name_key = nullptr;
  NotationGroup group = NotationGroup::six;
  // ---- reading
  // Every first character of its texts but digits; "" when read by another row.
  const char* begins = "";
  // Of its texts that begin with digits, every character that can follow them.
  const char* after_digits = "";
  // And how many digits its texts have before each of those characters: a
  // list, ended by a nullptr; a character not in it, or nullptr, any number.
  const DigitRun* digit_runs = nullptr;
  // An identifier's: bit n set for each length n its texts have. Its reader
  // is asked before the others.
  std::uint64_t shape_lengths = 0;
  // An identifier's texts may be decimal digits alone (an ObjectId or a
  // ULID of such a moment): its reader is asked for those of its lengths too.
  bool all_digits = false;
  SizedReader read = nullptr;  // nullptr when another row reads its texts
  // Its texts are its key, ':' and what follows, the key in any case
  // ("filetime:0x1", "NTP:..."): such a text goes to its reader before any
  // other, which none of them would read.
  bool key_prefixed = false;
  // Words that its texts begin with before a ':' or '(', each with that
  // character, between blanks, in any case ("urn: ObjectId("); not its
  // key, where key_prefixed. A word before one of those characters that no
  // row names begins no text.
  const char* opening_words = "";
  // Reads a number alone as its count (--from); nullptr: it is no count.
  SizedReader read_count = nullptr;
  // ---- writing
  // A nullptr answer: the moment is beyond what it holds. nullptr for a
  // row that only reads numbers alone (writes).
  TextWriter put = nullptr;
  const char* beyond = nullptr;  // the message for such a moment; nullptr: every moment fits
  // Its text begins with the text of the row of this key (RFC 3339's with
  // the Gregorian full form's) for every moment, and extend writes it
  // after that text: in a list of keys that has both ("-t g,i3"), the
  // earlier text is copied, not made twice. nullptr for none.
  const char* extends_key = nullptr;
  TextExtender extend = nullptr;
  int all_place = 0;             // its column in the six notations' line, 1 to 6, or 0
  // Written after the six by the web module's convertAll, in the table's
  // order (RFC 3339, local time, the Julian and Modified Julian Day).
  bool among_all_texts = false;
  // ---- the dialogs' lists
  int from_place = 0;  // 1 up: its place in the From list; 0: none
  const char* from_item = nullptr;
  const char* from_hint = nullptr;         // begins with one blank
  const char* from_description = nullptr;  // begins with one blank
  int to_place = 0;                        // 1 up: its place in the To list; 0: none
  const char* to_item = nullptr;
  const char* to_key = nullptr;  // the output key that the To item converts to
  // A second To item, just after the first, for the key with digits of a
  // second ("i3"), or nullptr.
  const char* to_item_with_digits = nullptr;
  const char* to_key_with_digits = nullptr;
  // ---- help
  const char* summary = nullptr;  // what its keys write, for the help and the completions
  // Texts it reads, for the help ("U946729800, U0x386df348"), or nullptr.
  const char* example = nullptr;
  const char* example_summary = nullptr;  // what they are
};

// The table, in the order in which the driver tries its readers, ended by
// a row whose key is nullptr.
extern const Notation notations[];

// Whether the row writes: a row without put only reads a number alone (its
// key is one of --from's, never an output key).
constexpr bool writes(const Notation& row) { return row.put != nullptr; }

// The row whose key, long name or key with a digit is name, or nullptr; for
// a key with a digit, digit is set to it (-1 otherwise).
const Notation* notation_named(const char* name, int& digit);

// The names of the output notations, for the front ends that take them as
// text (tessarin-convert's --to, its completions, the web module's types):
// every key, each key with its digits, and every long name, in table order.
std::vector<std::string> output_key_names();

// The driver's key that name stands for: a key or a key with its digit as
// it is, a long name as its key ("stardate": "s4"); "" when it names none.
std::string output_key_named(std::string_view name);

// What a number alone can be read as (--from, the module's from): the row
// whose key or long name is name and that has read_count, or nullptr.
const Notation* count_notation_named(std::string_view name);

// The keys of those rows, in table order: "u", "ms", ..., "ntp".
std::vector<std::string> count_key_names();

// The message for a name that is none of them, which names them: "Error:
// unknown count key; a number alone can be read as u, ms, ... or ntp.".
const char* unknown_count_key_message();

// ---------------------------------------------------------------- the driver

// The first step of convert: an output key "s0" to "s6" sets the stardate
// precision to its digit; any other key leaves it as it was. A key of "i"
// or "l" sets the digits of a second that they write: its digit, or 0.
// Answers the row that writes for the key, or nullptr for no key: what
// convert_into_row takes, for a caller that resolves its key once.
const Notation* apply_output_key(const char* output_key);

// Whether output_key is one of the table's keys, or a key with its digit:
// "s", "s0"-"s6", "g", "i0"-"i9", "jd", "ms", "filetime". convert takes any
// other key by its first letter, and writes "blad!" for a letter no row of
// one letter has.
bool is_output_key(const char* output_key);

// The message for a key that is none of them, which names them: "Error:
// unknown output key; the keys are s, s0-s6, g, ...".
const char* unknown_output_key_message();

// Whether the text is a number alone: an optional "-", decimal digits or
// "0x" and hexadecimal ones, and an optional "." with more. No notation's
// own text is one; the driver reads it only as the count the caller names.
bool is_number_alone(const char* text, std::size_t length);

// What the driver says of a text that no notation reads, and of a moment
// outside the instant's range; callers may tell them by their address.
inline constexpr char unrecognised_message[] = "Error: date format unrecognised.";
inline constexpr char out_of_range_message[] = "Error: date is out of acceptable range.";

// What the driver says of a number alone when nobody said what it counts:
// what to write in a dialog and on the page, whose From list says it ...
inline constexpr char number_alone_message[] =
    "Error: a number alone names no notation; write U1766548862 for Unix seconds, "
    "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds, or choose "
    "what it counts in the From list.";
// ... and at a shell, where --from does (tessarin-convert shows this one).
inline constexpr char number_alone_message_at_a_shell[] =
    "Error: a number alone names no notation; write U1766548862 for Unix seconds, "
    "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds, or say what "
    "it counts with --from (--from=auto: its unit by its digits).";
// ... in Python's package, whose from_ does ...
inline constexpr char number_alone_message_in_python[] =
    "Error: a number alone names no notation; write U1766548862 for Unix seconds, "
    "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds, or say what "
    "it counts with from_ (from_=\"ms\").";
// ... and in SQL, where a column of numbers gets its letters by ||
// (convert_timestamp_into gives this one).
inline constexpr char number_alone_message_in_sql[] =
    "Error: a number alone names no notation; write U1766548862 for Unix seconds, "
    "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds "
    "('U' || n || 'ms' in SQL).";

// Fills instant with the current UTC time in whole seconds. Answers false,
// having shown "Error: the current time is not available.", when the
// platform's clock cannot tell it.
bool read_now(Instant& instant);
// As read_now, that message given in message and nothing shown.
bool read_now(Instant& instant, const char*& message);

// The text of the writer whose key is letter, or "blad!" when no row has it
// (also for the letter '\0').
const char* write_by_key(const Instant& instant, char letter);

// As write_by_key, the text written at out (room for longest_text
// characters) without a terminator; returns the position after it.
char* put_by_key(const Instant& instant, char letter, char* out);

// Room that put_all_notations needs: six texts and the tabs between them.
inline constexpr std::size_t longest_all_notations_text = 6 * (longest_text + 1);


// The instant in all six notations, tab-separated, in the order stardate
// (four digits after the point, whatever the stardate precision: it is left
// as it was), Gregorian, Quadcent, Julian, Unix, Unix hex, at out (room for
// longest_all_notations_text characters) without a terminator; returns the
// position after it.
char* put_all_notations(const Instant& instant, char* out);

// Reads input as convert does: an empty text is the current time, any other
// is handed whole to the readers in table order until one answers. Answers
// true with instant filled, or false after exactly one message.
bool read_input(const char* input, Instant& instant);

// As read_input for an input of known length: input[length] is its
// terminating character 0, and no byte before it is 0.
bool read_input(const char* input, std::size_t length, Instant& instant);

// As read_input, showing nothing: answers true with instant filled, or false
// with message set to the one message the other form shows. A number alone
// is read as the count of numbers (a row with read_count) when it is given;
// without it, it gets "Error: a number alone names no notation; ...".
bool read_input(const char* input, std::size_t length, Instant& instant, const char*& message,
                const Notation* numbers = nullptr);

// As that read_input, for a text found inside a line (scan.hpp): the text
// of one moment, written by a notation, never an expression (now, MOMENT +
// SPAN: a word of the line is no moment relative to the clock). A number
// alone, without numbers, gets unrecognised_message; input is not empty.
bool read_timestamp_text(const char* input, std::size_t length, Instant& instant,
                         const char*& message, const Notation* numbers);

// Whether a reader may take a text that begins with digits decimal digits
// and then after ('\0': the digits alone), no count given; where not, no
// such text is read or out of range. The rows' after_digits, digit_runs
// and identifiers' lengths tell it, as the search for timestamps asks it.
bool may_read_digits_before(std::size_t digits, char after);

// Whether some reader may take texts that begin with the letters
// word[0, letters) (any case) and mark, ':' or '(' after them: a key's
// ("filetime:") or a row's opening word ("urn:", "ObjectId(").
bool may_read_word_before(const char* word, std::size_t letters, char mark);

// The row whose reader reads input as read_input reads it (the count's row
// numbers for a number alone that it counts), for a front end to say what a
// text was read as; nullptr for an empty input (now), an expression (now +
// 90d) or a text that read_input refuses. The inside of quotes or brackets
// is read by its own row.
const Notation* notation_reading(const char* input, std::size_t length, const Notation* numbers);

// The reader walk itself: each row's reader in table order (the identifiers'
// first, as they claim texts by shape), the range error
// cleared before each, until one answers anything but read_not_mine; that
// answer, or, for a text wholly in double quotes or brackets, the walk's
// answer for its inside (once), or read_not_mine; and where that is not
// read_done, an expression's (expression.hpp) where the text is one. read_input comes to the same answer by calling
// only the one reader that can give it.
int walk_readers(const char* input, Instant& instant);

// Converts input (any length, ended by a character 0) into the notation that
// output_key names (is_output_key). Returns the
// result text (valid until the next conversion), or nullptr when the
// conversion failed, after exactly one message.
const char* convert(const char* input, const char* output_key);

// As convert, the result written at out (room for longest_text characters)
// without a terminator: returns the position after it, or nullptr when the
// conversion failed, after exactly one message.
// input[length] is its terminating character 0, and no byte before it is 0.
char* convert_into(const char* input, std::size_t length, const char* output_key, char* out);

// As convert_into, showing nothing: nullptr with message set to the one
// message the other form shows, when the conversion failed; numbers as for
// read_input. A notation that cannot hold the moment (a UUID's 48 bits of
// milliseconds) fails with its row's message.
char* convert_into(const char* input, std::size_t length, const char* output_key, char* out,
                   const char*& message, const Notation* numbers = nullptr);

// As convert_into for the row that apply_output_key answered for its key
// (not nullptr), on the thread that applied it: the key is read once, not
// for every line of a batch. The digits the key set stay until another key
// is applied on the thread.
char* convert_into_row(const Notation& row, const char* input, std::size_t length, char* out,
                       const char*& message, const Notation* numbers = nullptr);

// Reads input once, as read_input does, and writes it with put_all_notations
// at out (room for longest_all_notations_text characters); returns the
// position after it, or nullptr with message set, showing nothing. The
// stardate precision is neither used nor changed.
char* convert_all_into(const char* input, std::size_t length, char* out, const char*& message,
                       const Notation* numbers = nullptr);

// Reads input once, as read_input does, and writes it in the notation of
// each of output_keys (each is_output_key; at least one) in turn, joined by
// tabs, at out (room for output_keys.size() * (longest_text + 1)
// characters); returns the position after it, or nullptr with message set
// (the first notation that cannot hold the moment fails it all), showing
// nothing. Each key sets its digits as convert_into does.
char* convert_keys_into(const char* input, std::size_t length,
                        const std::vector<std::string>& output_keys, char* out,
                        const char*& message, const Notation* numbers = nullptr);

// An output key looked up once, for a batch that writes every line in the
// same keys: its row and its digit (-1: none; as "s" and "i" have none).
struct ResolvedKey {
  const Notation* row = nullptr;
  int digit = -1;
  bool sets_digits = false;  // a key of its row (not one taken by its first letter)
  const TimeZone* zone = nullptr;  // the key's own ("l@Asia/Tokyo"), or nullptr
  const char* pattern = nullptr;   // a pattern key's, kept for the program's life
  // What writing it sets first, looked up once (resolve_output_key): bits
  // of ResolvedKey::Sets.
  enum Sets : unsigned char { sets_nothing = 0, sets_second_digits = 1, sets_by_row = 2, sets_zone = 4 };
  unsigned char sets = sets_nothing;
  // In a list (resolve_output_keys): copied where a later key copies its
  // text (of that key's row's extends_key), copies where it copies the
  // text of the last key before it that is copied, by its row's extend.
  // Never either from resolve_output_key.
  enum Copying : unsigned char { copies_nothing = 0, copied = 1, copies = 2 };
  unsigned char copying = copies_nothing;
};

// A list of output keys as one text: keys joined by commas, a key that
// begins with "+" taking the rest of the text (a pattern may hold commas).
std::vector<std::string> split_output_keys(std::string_view keys);
// The output keys as convert_keys_into reads them (each is_output_key).
std::vector<ResolvedKey> resolve_output_keys(const std::vector<std::string>& output_keys);
ResolvedKey resolve_output_key(const std::string& key);
// As convert_keys_into, with the keys looked up before: the same text.
char* convert_resolved_keys_into(const char* input, std::size_t length,
                                 const std::vector<ResolvedKey>& keys, char* out,
                                 const char*& message, const Notation* numbers = nullptr);
// The instant in the notation of one key looked up before, its digits set
// as convert_into sets them, at out (room for longest_text characters);
// the end of the text, or nullptr with message set where the notation
// cannot hold the moment. For a caller that reads the moment itself.
char* write_resolved_key_into(const ResolvedKey& key, const Instant& instant, char* out,
                              const char*& message);

// A moment's text as a database column holds it, written by key at out
// (room for longest_text characters): the blanks around it dropped, read as
// read_timestamp_text reads it (the text of one moment, never the clock's,
// so that the same text always gives the same answer; a number alone as
// the count of numbers when given), the key's digits set as convert_into
// sets them. The end of the text written, or nullptr with message set; a
// text holding a byte 0 is of no notation, and a number alone without
// numbers gets number_alone_message_in_sql.
char* convert_timestamp_into(std::string_view text, const ResolvedKey& key, char* out,
                             const char*& message, const Notation* numbers = nullptr);

// Whether message says that a field's value or the moment lies outside
// its range ("Error: day is out of range.", out_of_range_message, a row's
// beyond), as against a text of no notation or of a wrong form: SQL's
// SQLSTATE 22008 against 22007.
bool is_range_message(const char* message);

}  // namespace tessarin
