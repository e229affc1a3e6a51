// The Tessarin engine in WebAssembly, for Node and browsers alike: the module
// is inlined as base64 (build.mjs puts it in place of the marker), so the
// same file works from disk, from any static host and as an npm package,
// with nothing to fetch. The engine needs of its platform only a clock,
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

// The input as UTF-16 in the engine's buffer; the dialog's Latin-1 rule is
// applied there, so that every front end reads text alike.
function putInput(input) {
  const text = String(input);
  const pointer = exports_.input_buffer(text.length);
  const units = new Uint16Array(exports_.memory.buffer, pointer, text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  return text.length;
}

let lastKey = null;
function putKey(key) {
  const text = String(key);
  if (text === lastKey) return;
  const pointer = exports_.key_buffer(text.length);
  const bytes = new Uint8Array(exports_.memory.buffer, pointer, text.length);
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    bytes[i] = unit !== 0 && unit <= 0xff ? unit : 0x1a;
  }
  lastKey = text;
}

const notationKeys = ["s", "g", "q", "j", "u", "x"];

function convert(input, key) {
  const units = putInput(input);
  putKey(key);
  return exports_.convert(units) ? { ok: true, text: answer() } : { ok: false, message: answer() };
}

function convertAll(input) {
  const units = putInput(input);
  if (!exports_.convert_all(units)) return { ok: false, message: answer() };
  const parts = answer().split("\t");
  const texts = {};
  notationKeys.forEach((key, i) => (texts[key] = parts[i]));
  return { ok: true, texts };
}

function stardatePrecision() {
  return exports_.stardate_precision();
}

// The dialog's lists, hints, keys and input limit, as the engine's form
// table holds them.
function dialogForm() {
  exports_.form();
  return JSON.parse(answer());
}
