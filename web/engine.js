// The engine module: the Tessarin engine in WebAssembly and its interface to
// JavaScript, for Node and browsers alike. The WebAssembly is inlined as
// gzip in base64 (build.mjs puts it in place of the marker), and so is the tz
// database, so the same code works from disk, from any static host and as an
// npm package, with nothing to fetch. The engine needs of its platform only a clock,
// which comes from Date.now() as a 64-bit count of nanoseconds.
const wasmBase64 = "@TESSARIN_WASM_BASE64@";

function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  if (typeof Buffer === "function") return Buffer.from(text, "base64");
  const bytes = atob(text);
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) out[i] = bytes.charCodeAt(i);
  return out;
}

/**
 * The engine's WebAssembly exports (web/bindings.cpp). Pointers and lengths
 * are numbers; texts in are UTF-16 code units, the answer is Latin-1 bytes.
 * @typedef {object} EngineExports
 * @property {WebAssembly.Memory} memory
 * @property {() => void} _initialize  runs the C++ start-up, once
 * @property {(units: number) => number} input_buffer  room for an input of units code units
 * @property {(units: number) => number} key_buffer  room for an output key of units code units
 * @property {(units: number) => number} numbers_buffer  room for the key of what a number alone counts
 * @property {(inputUnits: number, keyUnits: number, numbersUnits: number) => number} convert
 *   1: the answer is the result; 0: it is the engine's message
 * @property {(inputUnits: number, numbersUnits: number) => number} convert_all
 *   as convert, ten texts joined by tabs
 * @property {(inputUnits: number, keyUnits: number, numbersUnits: number) => number} convert_keys
 *   as convert, for keys joined by commas: their texts joined by tabs
 * @property {(units: number) => number} zone_buffer  room for a zone's name of units code units
 * @property {(units: number, given: number) => number} choose_zone  1: local time is in that
 *   zone (and spans and today count in it where given is 1, else in UTC); 0: the message
 * @property {(size: number) => number} zone_bytes_buffer  room for a zone's name or rules
 * @property {() => number} stardate_precision  digits after the point of the key "s", 0 to 6
 * @property {() => number} form  1: the answer is the dialog's form as JSON
 * @property {() => number} unit_note  1: the answer says which unit a number's size chose
 * @property {(inputUnits: number, keyUnits: number, numbersUnits: number) => number} scan
 * @property {(inputUnits: number, numbersUnits: number) => number} read_as  1: "KEY\tNAME" or ""
 * @property {(count: number) => number} lengths_buffer
 * @property {(count: number) => number} input_bytes_buffer  room for convert_many's texts as bytes
 * @property {(count: number, keyUnits: number, numbersUnits: number, bytes: number, keyed: number) => number} convert_many
 *   1: the answer is the results (UTF-8), each ended by a line feed, "\x1e" and the
 *   refused texts' "index\x1fmessage\x1e"; 0: it is the engine's message
 * @property {() => number} answer  where the last answer's bytes are
 * @property {() => number} answer_length  how many bytes it has
 */

/** @type {EngineExports} */
let exports_;

// ---------------------------------------------------------------- zones

// The tz database, packed at build time from the files that the native
// builds read (build.mjs: packZones), gzip in base64: a zone's rules are the
// same here as in tessarin-convert. Intl only says which zone is the
// platform's own.
const zonesBase64 = "@TESSARIN_ZONES_BASE64@";

// The bytes of gzip's packed bytes.
async function gunzip(packed) {
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function unpackZones(packed) {
  const bytes = await gunzip(packed);
  const view = new DataView(bytes.buffer);
  if (String.fromCharCode(...bytes.subarray(0, 4)) !== "TZP1") throw new Error("tessarin: no zones");
  const count = view.getUint32(4);
  const files = [];
  let at = 8;
  for (let i = 0; i < count; i++) {
    const length = view.getUint32(at);
    files.push(bytes.subarray(at + 4, at + 4 + length));
    at += 4 + length;
  }
  const index = JSON.parse(new TextDecoder().decode(bytes.subarray(at + 4, at + 4 + view.getUint32(at))));
  return { version: index.version, files, zones: index.zones, links: index.links,
           leapSeconds: new TextEncoder().encode(index.leapSeconds ?? "") };
}
const database = await unpackZones(decodeBase64(zonesBase64));

// The zone a name of the database stands for: itself, or its link's
// target; null for a name the database has not. Names are as the database
// spells them: "Europe/Berlin", not "europe/berlin".
function zoneOfName(name) {
  if (name === "UTC") return "UTC";
  if (Object.hasOwn(database.zones, name)) return name;
  return Object.hasOwn(database.links, name) ? database.links[name] : null;
}

const zoneImports = {
  zone_rules(nameLength) {
    const pointer = exports_.zone_bytes_buffer(nameLength);
    const name = String.fromCharCode(...new Uint8Array(exports_.memory.buffer, pointer, nameLength));
    if (name === "leap-seconds.list") {  // the leap seconds, asked for by the same call
      const text = database.leapSeconds;
      if (text.length === 0) return -1;
      const room = exports_.zone_bytes_buffer(text.length);
      new Uint8Array(exports_.memory.buffer, room, text.length).set(text);
      return text.length;
    }
    const zone = zoneOfName(name);  // the engine knows UTC itself
    if (!Object.hasOwn(database.zones, zone ?? "")) return -1;
    const rules = database.files[database.zones[zone]];
    const room = exports_.zone_bytes_buffer(rules.length);
    new Uint8Array(exports_.memory.buffer, room, rules.length).set(rules);
    return rules.length;
  },
};

/** The version of the tz database packed in, such as "2024a". */
export const tzVersion = database.version;


/** The zones of the database, by their current names ("Europe/Kyiv"), and
 * UTC, in order of their names. */
export function zoneNames() {
  return [...Object.keys(database.zones), "UTC"].sort();
}

/** The zone that a name of the database stands for, its link resolved
 * ("Asia/Calcutta": "Asia/Kolkata"), or null. */
export function canonicalZone(name) {
  return zoneOfName(String(name));
}

/** The zone that the browser (or Node) reports as its own, by the name of the
 * database that it stands for; UTC where the platform knows none
 * ("Etc/Unknown") or one the database has not. */
export const ownZone = zoneOfName(new Intl.DateTimeFormat().resolvedOptions().timeZone ?? "") ?? "UTC";
const ERRNO_BADF = 8;
const ERRNO_NOSYS = 52;

// The few WASI calls the C library makes: the clock, and writes to standard
// error, which the engine never makes (its messages come back as answers).
const wasi = {
  clock_time_get(clockId, precision, timePointer) {
    const nanoseconds = BigInt(Date.now()) * 1000000n;
    new DataView(exports_.memory.buffer).setBigUint64(timePointer, nanoseconds, true);
    return 0;
  },
  fd_write(fd, iovs, iovsLength, writtenPointer) {
    const view = new DataView(exports_.memory.buffer);
    let written = 0;
    for (let i = 0; i < iovsLength; i++) written += view.getUint32(iovs + 8 * i + 4, true);
    view.setUint32(writtenPointer, written, true);
    return 0;
  },
  fd_close() {
    return ERRNO_BADF;
  },
  fd_seek() {
    return ERRNO_BADF;
  },
  proc_exit(code) {
    throw new Error(`tessarin: the engine exited with status ${code}`);
  },
};
const imports = {
  wasi_snapshot_preview1: new Proxy(wasi, {
    get: (calls, name) => calls[name] ?? (() => ERRNO_NOSYS),
  }),
  tessarin: zoneImports,
};

// The module is small: compiled at once where the platform allows it, which
// spares the page the round trips of the asynchronous compile.
async function instantiate(bytes) {
  try {
    return new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    return (await WebAssembly.instantiate(bytes, imports)).instance;
  }
}
exports_ = (await instantiate(await gunzip(decodeBase64(wasmBase64)))).exports;
exports_._initialize();

// Views of the engine's memory, made again only when it has grown (its
// buffer is then another): a call makes none of its own.
let memoryBuffer = null;
let memoryBytes = null;
let memoryUnits = null;
let memoryWords = null;
function memoryViews() {
  if (exports_.memory.buffer !== memoryBuffer) {
    memoryBuffer = exports_.memory.buffer;
    memoryBytes = new Uint8Array(memoryBuffer);
    memoryUnits = new Uint16Array(memoryBuffer);
    memoryWords = new Uint32Array(memoryBuffer);
  }
}

// The engine's 8-bit answer as a string, byte by byte.
function answer() {
  const length = exports_.answer_length();
  const at = exports_.answer();
  memoryViews();
  let text = "";
  // A result's few bytes one by one; a long text (a scan's) in chunks.
  if (length <= 64) {
    for (let i = at; i < at + length; i++) text += String.fromCharCode(memoryBytes[i]);
    return text;
  }
  for (let i = 0; i < length; i += 8192) {
    text += String.fromCharCode.apply(null, memoryBytes.subarray(at + i, at + Math.min(length, i + 8192)));
  }
  return text;
}

/** The packed leap-second table's update and expiry dates, "2025-07-07,
 * expires 2026-06-28", as tessarin-convert --version gives them; "" for
 * none. */
exports_.leap_seconds_version();
export const leapSecondsVersion = answer();

// The room of one of the engine's buffers for a text of units code units,
// asked of the engine only when a text is longer than any before: its place
// stays while it is not asked again (the memory's growth moves nothing).
function roomOf(allocate) {
  let at = 0;
  let capacity = -1;
  return (units) => {
    if (units > capacity) {
      capacity = Math.max(units, 255);
      at = allocate(capacity);
    }
    return at;
  };
}
const inputRoom = roomOf((units) => exports_.input_buffer(units));
const keyRoom = roomOf((units) => exports_.key_buffer(units));

// A text as UTF-16 in the engine's buffer that room() gives; the engine's
// Latin-1 rule is applied there, so that every front end reads text alike.
// Answers the text's length in code units.
function putText(room, value) {
  const text = String(value);
  const pointer = room(text.length);  // may grow the memory: the views after
  memoryViews();
  const first = pointer >>> 1;  // a char16_t buffer: aligned to two bytes
  for (let i = 0; i < text.length; i++) memoryUnits[first + i] = text.charCodeAt(i);
  return text.length;
}

// The keys of convertAll's texts, in their order, as the engine's table has them.
let allKeysOfTable = null;
function allKeys() {
  allKeysOfTable ??= dialogForm().allKeys;
  return allKeysOfTable;
}

// Local time in zone (the browser's own when it is not given); false with the
// engine's message when the zone is unknown.
let chosenZone = null;
// The zone of local time: zone, or the browser's; a zone given is that of
// calendar spans and today too, as --zone is tessarin-convert's, else UTC.
const noZoneChosen = Symbol("no zone chosen");
let chosenZoneArgument = noZoneChosen;
function chooseZone(zone) {
  if (zone === chosenZoneArgument) return true;  // as the call before
  const name = zone ?? ownZone;
  const choice = `${zone === undefined ? "own" : "given"} ${name}`;
  if (choice === chosenZone) {
    chosenZoneArgument = zone;
    return true;
  }
  if (!exports_.choose_zone(putText(exports_.zone_buffer, name), zone === undefined ? 0 : 1)) {
    return false;
  }
  chosenZone = choice;
  chosenZoneArgument = zone;
  return true;
}

// A finite number's exact decimal digits, without an exponent.
function decimalOf(number) {
  if (Number.isInteger(number)) return BigInt(number).toString();
  const text = String(number);  // the shortest text that reads back to number
  return text.includes("e") ? number.toFixed(20) : text;
}

// A moment given as a Date, a number or a bigint, as the text that means it;
// a string as it is, and anything else as its text, which no notation reads.
// A number is JavaScript's milliseconds, as new Date(n) and Date.now() have
// them, fractions kept; a bigint Unix seconds; either is the count that
// from names where it is given.
function asText(input, from) {
  if (typeof input === "string") return input;
  const counted = from !== undefined && from !== null;
  if (typeof input === "bigint") return counted ? input.toString() : `U${input}`;
  if (typeof input === "number" && Number.isFinite(input)) {
    return counted ? decimalOf(input) : `U${decimalOf(input)}ms`;
  }
  // A Date as its Unix milliseconds, every one of them exact.
  if (input instanceof Date && !Number.isNaN(input.getTime())) return `U${input.getTime()}ms`;
  return String(input);
}

// The key of what a number alone counts, written into its buffer: its
// units plus one, or 0 for none.
function putNumbers(from) {
  return from === undefined || from === null ? 0 : putText(exports_.numbers_buffer, from) + 1;
}

// What now means for one call: options.now, a moment in any notation.
function withNow(options, call) {
  if (options.now === undefined || options.now === null) return call();
  if (!exports_.fix_clock(putText(inputRoom, asText(options.now)))) {
    return { ok: false, message: answer() };
  }
  try {
    return call();
  } finally {
    exports_.free_clock();
  }
}

export function convert(input, key, options = {}) {
  return withNow(options, () => convertNow(input, key, options));
}

function convertNow(input, key, options) {
  if (!chooseZone(options.zone)) return { ok: false, message: answer() };
  const inputUnits = putText(inputRoom, asText(input, options.from));
  const keyUnits = putText(keyRoom, key);
  const answered = options.format === undefined || options.format === null
    ? exports_.convert(inputUnits, keyUnits, putNumbers(options.from))
    : exports_.convert_by_format(inputUnits, keyUnits, putText(exports_.format_buffer, String(options.format)));
  if (answered === 0) return { ok: false, message: answer() };
  // The result's length times 4, 1, and 2 where a number's size chose its unit.
  resultAt ??= exports_.result_buffer();
  memoryViews();
  let text = "";
  for (let i = resultAt, end = resultAt + (answered >>> 2); i < end; i++) {
    text += String.fromCharCode(memoryBytes[i]);
  }
  // Which unit it chose, for the user to see beside the result.
  return (answered & 2) !== 0 && exports_.unit_note() ? { ok: true, text, note: answer() } : { ok: true, text };
}
let resultAt = null;

// What a text is read as: { ok: true, key, name } for a text of one
// notation (its key and its item in the lists), { ok: true } for now or an
// expression, or the engine's message.
export function readAs(input, options = {}) {
  return withNow(options, () => {
    if (!chooseZone(options.zone)) return { ok: false, message: answer() };
    const inputUnits = putText(inputRoom, asText(input, options.from));
    if (!exports_.read_as(inputUnits, putNumbers(options.from))) return { ok: false, message: answer() };
    const read = answer();
    if (read === "") return { ok: true };
    const [key, name] = read.split("\t");
    return { ok: true, key, name };
  });
}

// Many texts in one call to the engine: { texts, messages }, by index, each
// text's result or null, and the engine's message where it was refused or
// null (as convert converts each, without the note of { from: "auto" }). A
// key, count or zone that is none refuses every text with its message. An
// array of keys is one key for each text (one moment into many notations),
// and a key of them that is none refuses its own text.
const utf8 = new TextDecoder();
const asciiOnly = /^[\x00-\x7f]*$/;
export function convertMany(inputs, key, options = {}) {
  return withNow(options, () => {
    const list = Array.isArray(inputs) ? inputs : Array.from(inputs);
    const count = list.length;
    // Strings as they are; anything else as the text that means it.
    let texts = list;
    for (let i = 0; i < count; i++) {
      if (typeof list[i] !== "string") {
        texts = list.map((input) => asText(input, options.from));
        break;
      }
    }
    const refuse = () => ({ texts: new Array(count).fill(null), messages: new Array(count).fill(answer()) });
    if (!chooseZone(options.zone)) return refuse();
    const joined = texts.join("");
    // ASCII as bytes, by the platform's encoder; any other text as UTF-16.
    const bytes = asciiOnly.test(joined);
    if (bytes) {
      const room = exports_.input_bytes_buffer(joined.length);  // may grow the memory
      memoryViews();
      utf8Encoder.encodeInto(joined, memoryBytes.subarray(room, room + joined.length));
    } else {
      putText(inputRoom, joined);
    }
    const lengths = exports_.lengths_buffer(count) >>> 2;
    memoryViews();
    for (let i = 0; i < count; i++) memoryWords[lengths + i] = texts[i].length;
    const keyed = Array.isArray(key);
    if (keyed && key.length !== count) {
      throw new RangeError(`convertMany: ${key.length} keys for ${count} texts`);
    }
    const keyUnits = putText(keyRoom, keyed ? key.map((one) => `${one}\x1f`).join("") : key);
    if (!exports_.convert_many(count, keyUnits, putNumbers(options.from), bytes ? 1 : 0, keyed ? 1 : 0)) {
      return refuse();
    }
    memoryViews();
    const at = exports_.answer();
    const all = utf8.decode(memoryBytes.subarray(at, at + exports_.answer_length()));
    const cut = all.indexOf("\x1e");
    const results = count === 0 ? [] : all.slice(0, cut - 1).split("\n");
    const messages = new Array(count).fill(null);
    for (const record of all.slice(cut + 1).split("\x1e")) {
      if (record === "") continue;
      const tab = record.indexOf("\x1f");
      const index = Number(record.slice(0, tab));
      messages[index] = record.slice(tab + 1);
      results[index] = null;
    }
    return { texts: results, messages };
  });
}
const utf8Encoder = new TextEncoder();

export function difference(a, b, options = {}) {
  return withNow(options, () => {
    if (!chooseZone(options.zone)) return { ok: false, message: answer() };
    const units = putText(inputRoom, `${asText(a, options.from)}\t${asText(b, options.from)}`);
    // The key and the largest unit's name, which the engine reads.
    const keyUnits = putText(keyRoom, `${options.key ?? "span"}\t${options.largest ?? ""}`);
    return exports_.difference(units, keyUnits, putNumbers(options.from), options.calendar ? 1 : 0)
      ? { ok: true, text: answer() }
      : { ok: false, message: answer() };
  });
}

export function scan(text, key, options = {}) {
  const input = String(text);
  if (!chooseZone(options.zone)) return { ok: false, message: answer() };
  const inputUnits = putText(inputRoom, input);
  const keyUnits = putText(keyRoom, key);
  if (!exports_.scan(inputUnits, keyUnits, putNumbers(options.from))) {
    return { ok: false, message: answer() };
  }
  // The engine counts a surrogate pair as one character: where each of its
  // characters begins in the string.
  const unitOf = [];
  for (let i = 0; i < input.length; i++) {
    unitOf.push(i);
    const unit = input.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < input.length) {
      const next = input.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i++;
    }
  }
  unitOf.push(input.length);
  const found = [];
  let converted = "";
  let at = 0;
  for (const record of answer().split("\x1e")) {
    if (record === "") continue;
    const [start, length, written, said] = record.split("\x1f");
    const offset = unitOf[Number(start)];
    const end = unitOf[Number(start) + Number(length)];
    const original = input.slice(offset, end);
    converted += input.slice(at, offset) + (written === "1" ? said : original);
    at = end;
    found.push(written === "1"
      ? { offset, length: end - offset, text: original, ok: true, result: said }
      : { offset, length: end - offset, text: original, ok: false, message: said });
  }
  return { ok: true, text: converted + input.slice(at), found };
}

export function convertAll(input, options = {}) {
  if (!chooseZone(options.zone)) return { ok: false, message: answer() };
  const units = putText(inputRoom, asText(input, options.from));
  // The keys asked for, each text under the name it was asked by.
  if (options.keys !== undefined) {
    const keys = Array.from(options.keys, String);
    const keyUnits = putText(keyRoom, keys.length > 0 ? keys.join(",") : ",");
    if (!exports_.convert_keys(units, keyUnits, putNumbers(options.from))) {
      return { ok: false, message: answer() };
    }
    const parts = answer().split("\t");
    const texts = {};
    keys.forEach((key, i) => (texts[key] = parts[i]));
    return { ok: true, texts };
  }
  if (!exports_.convert_all(units, putNumbers(options.from))) return { ok: false, message: answer() };
  const parts = answer().split("\t");
  const texts = {};
  allKeys().forEach((key, i) => (texts[key] = parts[i]));
  return { ok: true, texts };
}

export function stardatePrecision() {
  return exports_.stardate_precision();
}

// The dialog's lists, hints, keys and input limit, as the engine's form
// table holds them.
export function dialogForm() {
  exports_.form();
  return JSON.parse(answer());
}
