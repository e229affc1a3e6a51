// The engine module: the Tessarin engine in WebAssembly and its interface to
// JavaScript, for Node and browsers alike. The WebAssembly is inlined as
// base64 (build.mjs puts it in place of the marker), so the same code works
// from disk, from any static host and as an npm package, with nothing to
// fetch. The engine needs of its platform only a clock,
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
 * @property {(units: number) => number} zone_buffer  room for a zone's name of units code units
 * @property {(units: number) => number} choose_zone  1: local time is in that zone; 0: the message
 * @property {(size: number) => number} zone_bytes_buffer  room for a zone's name or rules
 * @property {() => number} stardate_precision  digits after the point of the key "s", 0 to 6
 * @property {() => number} form  1: the answer is the dialog's form as JSON
 * @property {() => number} answer  where the last answer's bytes are
 * @property {() => number} answer_length  how many bytes it has
 */

/** @type {EngineExports} */
let exports_;

// ---------------------------------------------------------------- zones

// The browser's zone rules come from Intl, as the TZif form (RFC 8536) that
// the engine reads: every change of offset from 1850 to 2100, found by
// stepping two weeks at a time and halving, and after it a POSIX rule made
// from the changes of 2100, which the engine continues for ever.
function formatterOf(zone) {
  return new Intl.DateTimeFormat("en-US", {
    timeZone: zone, hourCycle: "h23", year: "numeric", month: "numeric", day: "numeric",
    hour: "numeric", minute: "numeric", second: "numeric", era: "short",
  });
}

// The offset in seconds at the whole second t (seconds since 1970).
function offsetAt(formatter, t) {
  const fields = {};
  for (const part of formatter.formatToParts(new Date(t * 1000))) fields[part.type] = part.value;
  let year = Number(fields.year);
  if (fields.era === "BC" || fields.era === "B") year = 1 - year;
  const local = Date.UTC(year, fields.month - 1, fields.day, fields.hour, fields.minute, fields.second);
  return Math.round(local / 1000 - t);
}

function zoneRulesFromIntl(zone) {
  let formatter;
  try {
    formatter = formatterOf(zone);
  } catch {
    return null;  // not a zone the browser knows
  }
  const start = Date.UTC(1850, 0, 1) / 1000;
  const end = Date.UTC(2101, 0, 1) / 1000;
  // Two changes of a zone are at least a few weeks apart (Ramadan pauses
  // of daylight time last a month).
  const step = 14 * 86400;
  const changes = [];  // [t, offset after]
  const first = offsetAt(formatter, start);
  let before = first;
  for (let t = start; t < end; t += step) {
    const after = offsetAt(formatter, t + step);
    if (after === before) continue;
    let low = t, high = t + step;  // the change is in (low, high]
    while (high - low > 1) {
      const middle = Math.floor((low + high) / 2);
      if (offsetAt(formatter, middle) === before) low = middle;
      else high = middle;
    }
    changes.push([high, after]);
    before = after;
  }
  return tzif(first, changes, posixRule(changes, before));
}

// The rule of the last year's changes: "<+01>-1<+02>,M3.5.0/2,M10.5.0/3", or
// the last offset alone.
function posixRule(changes, last) {
  const name = (offset) => {
    const size = Math.abs(offset);
    const text = String(Math.floor(size / 3600)).padStart(2, "0") +
      (size % 3600 ? String(Math.floor(size / 60) % 60).padStart(2, "0") : "") +
      (size % 60 ? String(size % 60).padStart(2, "0") : "");
    return `<${offset < 0 ? "-" : "+"}${text}>`;
  };
  const clock = (seconds) => {
    const size = Math.abs(seconds);
    return (seconds < 0 ? "-" : "") + Math.floor(size / 3600) +
      (size % 3600 ? ":" + String(Math.floor(size / 60) % 60).padStart(2, "0") : "") +
      (size % 60 ? ":" + String(size % 60).padStart(2, "0") : "");
  };
  const lastYear = changes.filter(([t]) => t >= Date.UTC(2100, 0, 1) / 1000);
  if (lastYear.length !== 2) return name(last) + clock(-last);
  const offsets = [lastYear[1][1], lastYear[0][1]];  // before the first, after it
  const standard = Math.min(...offsets);
  const daylight = Math.max(...offsets);
  // Each change as "Mm.w.d/time" in the local time before it.
  const date = ([t], offsetBefore) => {
    const local = new Date((t + offsetBefore) * 1000);
    const day = local.getUTCDate();
    const length = new Date(Date.UTC(local.getUTCFullYear(), local.getUTCMonth() + 1, 0)).getUTCDate();
    const week = day + 7 > length ? 5 : Math.ceil(day / 7);
    const time = local.getUTCHours() * 3600 + local.getUTCMinutes() * 60 + local.getUTCSeconds();
    return `M${local.getUTCMonth() + 1}.${week}.${local.getUTCDay()}/${clock(time)}`;
  };
  const [a, b] = lastYear;
  const toDaylight = a[1] === daylight ? a : b;
  const toStandard = a[1] === daylight ? b : a;
  return name(standard) + clock(-standard) + name(daylight) + clock(-daylight) + "," +
    date(toDaylight, standard) + "," + date(toStandard, daylight);
}

// TZif version 2: an empty 32-bit block, then the 64-bit one and the rule.
function tzif(first, changes, rule) {
  const offsets = [first];
  for (const [, offset] of changes) if (!offsets.includes(offset)) offsets.push(offset);
  const header = (counts) => {
    const bytes = new Uint8Array(44);
    bytes.set([0x54, 0x5a, 0x69, 0x66, 0x32]);  // "TZif2"
    const view = new DataView(bytes.buffer);
    counts.forEach((count, i) => view.setUint32(20 + 4 * i, count));
    return bytes;
  };
  const data = new DataView(new ArrayBuffer(changes.length * 9 + offsets.length * 6 + 1));
  changes.forEach(([t], i) => data.setBigInt64(8 * i, BigInt(t)));
  changes.forEach(([, offset], i) => data.setUint8(8 * changes.length + i, offsets.indexOf(offset)));
  offsets.forEach((offset, i) => data.setInt32(9 * changes.length + 6 * i, offset));
  const footer = new TextEncoder().encode(`\n${rule}\n`);
  const parts = [header([0, 0, 0, 0, 1, 1]), new Uint8Array(7),
                 header([0, 0, 0, changes.length, offsets.length, 1]),
                 new Uint8Array(data.buffer), footer];
  const out = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

const zoneImports = {
  zone_rules(nameLength) {
    const pointer = exports_.zone_bytes_buffer(nameLength);
    const name = String.fromCharCode(...new Uint8Array(exports_.memory.buffer, pointer, nameLength));
    const rules = zoneRulesFromIntl(name);
    if (!rules) return -1;
    const room = exports_.zone_bytes_buffer(rules.length);
    new Uint8Array(exports_.memory.buffer, room, rules.length).set(rules);
    return rules.length;
  },
};

/** The zone that the browser (or Node) reports as its own. */
export const ownZone = new Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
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
exports_ = (await instantiate(decodeBase64(wasmBase64))).exports;
exports_._initialize();

// The engine's 8-bit answer as a string, byte by byte.
function answer() {
  const length = exports_.answer_length();
  const bytes = new Uint8Array(exports_.memory.buffer, exports_.answer(), length);
  let text = "";
  for (let i = 0; i < length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// A text as UTF-16 in the engine's buffer that room() gives; the engine's
// Latin-1 rule is applied there, so that every front end reads text alike.
// Answers the text's length in code units.
function putText(room, value) {
  const text = String(value);
  const pointer = room(text.length);  // may grow the memory: its buffer after
  const units = new Uint16Array(exports_.memory.buffer, pointer, text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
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
function chooseZone(zone) {
  const name = zone ?? ownZone;
  if (name === chosenZone) return true;
  if (!exports_.choose_zone(putText(exports_.zone_buffer, name))) return false;
  chosenZone = name;
  return true;
}

// A moment given as a Date or a count of Unix seconds, as the text that
// means it; a string as it is, and anything else as its text, which no
// notation reads.
function asText(input) {
  if (typeof input === "string") return input;
  if (typeof input === "bigint") return `U${input}`;
  if (typeof input === "number" && Number.isInteger(input)) return `U${BigInt(input)}`;
  if (input instanceof Date && !Number.isNaN(input.getTime())) {
    const ms = input.getTime();
    const year = input.getUTCFullYear();
    // Before year 0 no calendar text has it, and it is out of range anyway.
    if (ms % 1000 === 0 || year < 0) return `U${Math.floor(ms / 1000)}`;
    const two = (n) => String(n).padStart(2, "0");
    return `${String(year).padStart(4, "0")}-${two(input.getUTCMonth() + 1)}-${two(input.getUTCDate())}` +
      `T${two(input.getUTCHours())}:${two(input.getUTCMinutes())}:${two(input.getUTCSeconds())}` +
      `.${String(input.getUTCMilliseconds()).padStart(3, "0")}Z`;
  }
  return String(input);
}

// The key of what a number alone counts, written into its buffer: its
// units plus one, or 0 for none.
function putNumbers(from) {
  return from === undefined || from === null ? 0 : putText(exports_.numbers_buffer, from) + 1;
}

export function convert(input, key, options = {}) {
  if (!chooseZone(options.zone)) return { ok: false, message: answer() };
  const inputUnits = putText(exports_.input_buffer, asText(input));
  const keyUnits = putText(exports_.key_buffer, key);
  const numbersUnits = putNumbers(options.from);
  return exports_.convert(inputUnits, keyUnits, numbersUnits)
    ? { ok: true, text: answer() }
    : { ok: false, message: answer() };
}

export function convertAll(input, options = {}) {
  if (!chooseZone(options.zone)) return { ok: false, message: answer() };
  const units = putText(exports_.input_buffer, asText(input));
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
