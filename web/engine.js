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
 * @property {(inputUnits: number, keyUnits: number) => number} convert
 *   1: the answer is the result; 0: it is the engine's message
 * @property {(inputUnits: number) => number} convert_all  as convert, six texts joined by tabs
 * @property {() => number} stardate_precision  digits after the point of the key "s", 0 to 6
 * @property {() => number} form  1: the answer is the dialog's form as JSON
 * @property {() => number} answer  where the last answer's bytes are
 * @property {() => number} answer_length  how many bytes it has
 */

/** @type {EngineExports} */
let exports_;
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

const notationKeys = ["s", "g", "q", "j", "u", "x"];

export function convert(input, key) {
  const inputUnits = putText(exports_.input_buffer, input);
  const keyUnits = putText(exports_.key_buffer, key);
  return exports_.convert(inputUnits, keyUnits)
    ? { ok: true, text: answer() }
    : { ok: false, message: answer() };
}

export function convertAll(input) {
  const units = putText(exports_.input_buffer, input);
  if (!exports_.convert_all(units)) return { ok: false, message: answer() };
  const parts = answer().split("\t");
  const texts = {};
  notationKeys.forEach((key, i) => (texts[key] = parts[i]));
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
