// Tessarin: exact conversion of one moment between stardates, the Gregorian,
// Julian and Quadcent calendars, Unix time in decimal and hexadecimal, RFC
// 3339 and ISO 8601 with offsets and zones, the Julian Day, local time, the
// machine counts of other systems (Unix ms/us/ns, FILETIME, .NET ticks,
// Excel, Cocoa, WebKit, NTP) and the time inside UUIDs, ULIDs and ObjectIds.

/** The notation of a result: "s" (stardate at the current precision), "s0"
 * to "s6" (stardate with that many digits after the point, kept for the
 * conversions after it), "g" Gregorian, "q" Quadcent, "j" Julian, "u" Unix
 * time, "x" Unix time in hexadecimal, "i" RFC 3339 in UTC ("i0" to "i9":
 * that many digits of a second; "i3" is the form of toISOString, years from
 * 10000 on expanded as "+010000"), "l" local time with its offset (digits as
 * "i"), "jd" the Julian Day, "mjd" the Modified Julian Day, "http" the HTTP
 * date ("Thu, 24 Dec 2026 11:56:15 GMT", years 1 to 9999); "ms", "us", "ns" Unix time in milli-, micro- and
 * nanoseconds, "filetime", "ticks", "excel", "excel1904", "cocoa", "webkit",
 * "ntp" those counts; "uuid7", "uuid1", "uuid6", "ulid", "objectid", "ksuid"
 * the smallest identifier of the moment. */
export type OutputKey =
  | "s" | "s0" | "s1" | "s2" | "s3" | "s4" | "s5" | "s6" | "j" | "g" | "q" | "u" | "x"
  | "i" | "i0" | "i1" | "i2" | "i3" | "i4" | "i5" | "i6" | "i7" | "i8" | "i9" | "l" | "l0"
  | "l1" | "l2" | "l3" | "l4" | "l5" | "l6" | "l7" | "l8" | "l9" | "jd" | "mjd" | "http" | "ms"
  | "us" | "ns" | "filetime" | "ticks" | "excel" | "excel1904" | "cocoa" | "webkit"
  | "ntp" | "gps" | "gps-week" | "uuid7" | "uuid1" | "uuid6" | "ulid" | "objectid" | "ksuid"
  | "tai64n" | "tai64" | "tai" | "tai0" | "tai1" | "tai2" | "tai3" | "tai4" | "tai5" | "tai6"
  | "tai7" | "tai8" | "tai9"
  | "discord" | "twitter" | "discord-markup"
  | "discord-markup:t" | "discord-markup:T" | "discord-markup:d" | "discord-markup:D"
  | "discord-markup:f" | "discord-markup:F" | "discord-markup:R";

/** The long names that stand for a key: "stardate" is "s4". */
export type OutputKeyName =
  | "stardate" | "julian" | "gregorian" | "quadcent" | "unix" | "unix-hex" | "rfc3339"
  | "local" | "julian-day" | "modified-julian-day" | "http-date" | "unix-ms" | "unix-us" | "unix-ns"
  | "windows-filetime" | "dotnet-ticks" | "excel-1900" | "excel-1904" | "chrome"
  | "uuid-v7" | "uuid-v1" | "uuid-v6" | "mongodb-objectid" | "tai64n-label" | "tai64-label" | "tai-time"
  | "gps-seconds" | "gps-week-seconds"
  | "discord-timestamp" | "discord-snowflake" | "x-snowflake";

/** A result, or the engine's one message, such as
 * "Error: day is out of range.". A key that is none of the above gets a
 * message that names the keys. */
export type Conversion =
  | { ok: true; text: string; note?: string }
  | { ok: false; message: string };

/** One reading written in all six notations (the stardate with four
 * digits), then in RFC 3339 (UTC), local time (whole seconds), the Julian Day
 * and the Modified Julian Day. */
export type AllNotations =
  | {
      ok: true;
      texts: {
        s: string; g: string; q: string; j: string; u: string; x: string;
        i: string; l: string; jd: string; mjd: string;
      };
    }
  | { ok: false; message: string };

/** Where local time is: a zone of the IANA tz database packed into the
 * module (tzVersion), by its name or an old one ("Europe/Berlin",
 * "Asia/Calcutta"), spelled as the database spells it, or "UTC"; by default
 * the platform's own (ownZone). An unknown zone gives { ok: false, message:
 * "Error: unknown time zone." }. With { format }, convert reads the input by
 * a strptime pattern ("%m/%d/%Y %I:%M:%S %p", "@Europe/Berlin" after it for
 * local times there), as tessarin-convert --in-format does. */
export type Options = { zone?: string; from?: CountKey; now?: Moment; format?: string };

/** What a number alone (a text of digits and no notation, which is refused
 * otherwise) counts, by key or long name: convert("1766548862345", "i",
 * { from: "ms" }). A text that names its own notation is read as itself. */
export type CountKey =
  | "u" | "jd" | "mjd" | "ms" | "us" | "ns" | "filetime" | "ticks" | "excel" | "excel1904"
  | "cocoa" | "webkit" | "ntp" | "unix" | "julian-day" | "modified-julian-day" | "unix-ms"
  | "unix-us" | "unix-ns" | "windows-filetime" | "dotnet-ticks" | "excel-1900" | "excel-1904"
  | "chrome" | "auto" | "discord" | "twitter" | "discord-snowflake" | "x-snowflake" | "gps"
  | "gps-seconds";

/** The zone that the platform (the browser, Node) reports as its own, by
 * the database's name for it; "UTC" where the platform knows none. */
export const ownZone: string;

/** The version of the tz database packed into the module, such as "2025b":
 * its zone rules are tessarin-convert's for the same version. */
export const tzVersion: string;

/** The packed leap-second table's dates, "2025-07-07, expires 2026-06-28",
 * for GPS time and TAI: the table of the same tz database. */
export const leapSecondsVersion: string;

/** The zones of the packed database by their current names, and "UTC". */
export function zoneNames(): string[];

/** The zone that a name of the database stands for, a link resolved
 * ("Asia/Calcutta": "Asia/Kolkata"), or null for no zone. */
export function canonicalZone(name: string): string | null;

/** A moment: a text in any notation, a Date (its exact moment, to the
 * millisecond), a number of Unix milliseconds as JavaScript counts them
 * (Date.now(), new Date(n); fractions kept), or a bigint of Unix seconds.
 * With { from }, a number or a bigint is that count instead. Any other
 * value is read as its text, which no notation accepts. */
export type Moment = string | Date | bigint | number;

/** Converts input, a text of any length in any notation (recognised from the
 * text; the empty text is the current UTC time), into the notation of key.
 * Characters beyond Latin-1 are read as one character that no notation
 * accepts. With { from: "auto" }, the result's note says which unit a
 * number's size chose ("read as Unix milliseconds (12 to 14 digits)"). */
export function convert(input: Moment, key: OutputKey | OutputKeyName, options?: Options): Conversion;

/** A timestamp that scan found: where it stands in the text (offset and
 * length in UTF-16 code units), the text, and its result or the engine's
 * message (a moment that the notation cannot hold). */
export type FoundTimestamp =
  | { offset: number; length: number; text: string; ok: true; result: string }
  | { offset: number; length: number; text: string; ok: false; message: string };

/** Many moments converted in one call to the engine, by index: texts[i] is
 * the result of inputs[i] and messages[i] null, or texts[i] null and
 * messages[i] the engine's message, each as convert converts it (without
 * the note of { from: "auto" }). A key, count or zone that is none refuses
 * every input with its message. An array of keys, as long as inputs, is
 * the key of each input: convertMany(["U0", "U0"], ["g", "ulid"]) gives
 * each notation's text, or its message where it cannot hold the moment; a
 * key of them that is none refuses its own input. */
export function convertMany(
  inputs: Iterable<Moment>,
  key: OutputKey | OutputKeyName | readonly (OutputKey | OutputKeyName)[],
  options?: Options,
): { texts: (string | null)[]; messages: (string | null)[] };

/** What input is read as: the key of its notation and that notation's item
 * in the lists ({ ok: true, key: "i", name: "RFC 3339 / ISO 8601" }; a number
 * alone with { from } is that count's), { ok: true } with neither for a text
 * of no one notation (empty: now; an expression such as "now + 90d"), or the
 * engine's message for a text that is not read. */
export function readAs(input: Moment, options?: Options):
  | { ok: true; key?: OutputKey; name?: string }
  | { ok: false; message: string };

/** The timestamps in text (a log, a line of CSV), each one written in the
 * notation of key in its place, every other character as it was, as
 * tessarin-convert --scan does: at each place the longest text that a
 * notation reads, never inside a word or a longer number; a number alone
 * only with { from }. A key or count that is none fails it with that
 * message. */
export function scan(
  text: string,
  key: OutputKey | OutputKeyName,
  options?: Options,
): { ok: true; text: string; found: FoundTimestamp[] } | { ok: false; message: string };

/** The span from a to b (b - a), as tessarin-convert --diff writes it.
 * Exact by default: "span" ISO 8601 with days of 86400 s ("P357D", "-PT3H"),
 * its exact part from largest down (day to second); "span-s" seconds,
 * "span-d" days, "span-q" Quadcent seconds, "span-stardate" stardate units
 * of the stretch that holds the later moment, each with as many decimals as
 * it has (up to 9, to the nearest). With calendar, "span" counts on the wall
 * clock of { zone } (UTC where none is given), as Temporal's until does:
 * years (largest year by default), months, weeks or days, then the rest:
 * "P11M23D". Expressions ("now + 90d") are moments too, counted from
 * { now } where it is given. */
export type SpanKey = "span" | "span-s" | "span-d" | "span-q" | "span-stardate";
export type SpanUnit = "year" | "month" | "week" | "day" | "hour" | "minute" | "second";
export function difference(
  a: Moment,
  b: Moment,
  options?: Options & { key?: SpanKey; largest?: SpanUnit; calendar?: boolean },
): Conversion;

/** The same moment in every notation. */
export function convertAll(input: Moment, options?: Options): AllNotations;
/** One reading of the moment in the notation of each of keys, each text
 * under the key it was asked by: convertAll("U0", { keys: ["g", "u", "i3"] }).
 * A key that is none, or a notation that cannot hold the moment, fails it
 * all with that message. */
export function convertAll<Key extends OutputKey | OutputKeyName>(
  input: Moment,
  options: Options & { keys: readonly Key[] },
): { ok: true; texts: Record<Key, string> } | { ok: false; message: string };

/** Digits after the point in a stardate written with key "s": 2 at first,
 * then the digit of the last "sN" key. */
export function stardatePrecision(): number;
