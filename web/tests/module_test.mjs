// The npm module under Node: the engine's shared table of conversions, a
// differential run against the native engine (through tessarin-convert),
// the stardate precision as state, long inputs and the Latin-1 rule.
// Environment: TESSARIN_MODULE (tessarin.mjs), TESSARIN_CONVERT (the native
// program), TESSARIN_CASES (tests/cases/conversions.tsv).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { execFileSync, spawnSync } from "node:child_process";
import { pathToFileURL } from "node:url";

const module = await import(pathToFileURL(process.env.TESSARIN_MODULE).href);
const { convert, convertAll, convertMany, difference, readAs, scan, stardatePrecision } = module;
const keys = ["s", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "g", "q", "j", "u", "x",
              "i", "i3", "i9", "l", "l9", "jd", "mjd"];
// Local time in a zone with daylight time and far history, in both engines.
const zone = "Europe/Berlin";

// "\xHH" is the byte HH, "\\" a backslash: as a string, one character each.
const unescape = (field) =>
  field.replace(/\\\\|\\x([0-9a-fA-F]{2})/g, (all, hex) =>
    hex ? String.fromCharCode(parseInt(hex, 16)) : "\\");

// The rows of a table in tests/cases, as [row, fields].
const caseRows = (name) =>
  readFileSync(process.env.TESSARIN_CASES.replace(/conversions\.tsv$/, name), "latin1")
    .split("\n")
    .filter((line) => line !== "" && !line.startsWith("#"))
    .map((row) => [row, row.split("\t").map(unescape)]);
// A row's outcome: its result, or "(none)" and its message.
const outcome = (result, message) =>
  result === "(none)" ? { ok: false, message } : { ok: true, text: result };

test("the shared tables of conversions", () => {
  const rows = [...caseRows("conversions.tsv"), ...caseRows("iso8601.tsv"), ...caseRows("http.tsv")];
  assert.ok(rows.length > 200);
  for (const [row, [input, key, result, message]] of rows) {
    assert.deepEqual(convert(input, key), outcome(result, message), row);
  }
  convert("U0", "s2");  // the precision as a fresh engine has it
});

// Machine counts and identifiers, a number alone read as the count of the
// row's key where it names one.
test("the shared tables of machine counts and of programs' timestamps", () => {
  const rows = [...caseRows("machine.tsv"), ...caseRows("programs.tsv")];
  assert.ok(rows.length > 160);
  for (const [row, [from, input, key, result, message]] of rows) {
    const { note, ...conversion } = convert(input, key, from ? { from } : {});
    assert.deepEqual(conversion, outcome(result, message), row);
    assert.equal(note !== undefined, from === "auto" && conversion.ok, row);
  }
  assert.equal(convertAll("1766548862345", { from: "unix-ms" }).texts.u, "U1766548862");
});

// The zones' table of the engine's tests, with the packed database's rules.
test("the shared table of local times", () => {
  const rows = caseRows("zones.tsv");
  assert.ok(rows.length > 20);
  for (const [row, [input, key, zone, result, message]] of rows) {
    assert.deepEqual(convert(input, key, { zone }), outcome(result, message), row);
  }
});

// ---------------------------------------------------------------- differential

// Random and mutated inputs: texts of every notation, then characters put
// in, taken out and changed, digits of every length, bytes beyond ASCII and
// characters beyond Latin-1. None is empty (that is the clock) and none holds
// a line end or a NUL, which the program's line reading treats itself.
function makeInputs(count, seed) {
  let state = seed;
  const random = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * n);
  };
  const seeds = [
    "U0", "U-1", "u0x10", "U0xffffffffffffffff", "U18446744011573782015", "U-62135769600",
    "2000-01-01", "2000-02-29T23:59:59", "1999=12=19T12:30:00", "0323*01*01", "2000*02*28T1:2:3",
    "[19]7340.5", "[21]00000", "[-36]9350.0000", "[5845540490]31852.924705", "[20]5006",
    "[0]0000.000001", "0000-01-01T00:00:00", "584554049254-11-07T07:00:15", "12345", "U1.5x",
    "2026-12-24T04:01:02.345Z", "2026-12-24 04:01:02+05:30", "2026-03-29T02:30[Europe/Berlin]",
    "2026-10-25T02:30:00+01:00[Europe/Berlin]", "JD2451545.25", "mjd 51544.5", "MJD-1.5",
  ];
  const pieces = ["0", "9", "-", "=", "*", ":", "T", "[", "]", "U", "u", "x", ".", " ", "\t",
                  "Z", "+01:00", ",5", "[UTC]", "[Europe/Berlin]", "JD", "MJD",
                  "\xe9", "\x1a", "\xff", "\u0661", "\u{1F600}", "0x", "00000000"];
  const inputs = [];
  while (inputs.length < count) {
    let text = seeds[random(seeds.length)];
    for (let edits = random(4); edits > 0; edits--) {
      const at = random(text.length + 1);
      const choice = random(3);
      if (choice === 0) text = text.slice(0, at) + pieces[random(pieces.length)] + text.slice(at);
      else if (choice === 1) text = text.slice(0, at) + text.slice(at + 1);
      else text = text.slice(0, at) + String(random(2 ** 31)).repeat(1 + random(3)) + text.slice(at);
    }
    if (text !== "") inputs.push(text);
  }
  return inputs;
}

// The engine's one message of a number alone as the module gives it (for
// the page's From list), from the table, and as the program says it at a
// shell, from the program.
const lineMessage = /^tessarin-convert: line (\d+): (.*)$/;
const numberAlone = {
  list: caseRows("conversions.tsv").find(([, [input]]) => input === "12345")[1][3],
  shell: lineMessage.exec(spawnSync(process.env.TESSARIN_CONVERT, [], { input: "12345\n", encoding: "latin1" })
    .stderr.split("\n")[0])[2],
};
assert.match(numberAlone.shell, /--from/);

// What the native program says of each line: its result, or its message
// (a number alone's as the module gives it).
function native(args, inputs) {
  // The program reads bytes: each character by the same Latin-1 rule.
  const bytes = Buffer.from(
    inputs.map((text) => [...text].map((c) => (c.codePointAt(0) <= 0xff ? c : "\x1a")).join("")).join("\n"),
    "latin1",
  );
  const run = spawnSync(process.env.TESSARIN_CONVERT, args, {
    input: bytes, maxBuffer: 1 << 30, encoding: "latin1",
  });
  assert.equal(run.error, undefined);
  const out = run.stdout.split("\n");
  const messages = new Map();
  for (const line of run.stderr.split("\n")) {
    const found = lineMessage.exec(line);
    if (found) {
      messages.set(Number(found[1]) - 1, found[2] === numberAlone.shell ? numberAlone.list : found[2]);
    }
  }
  return inputs.map((_, i) =>
    messages.has(i) ? { ok: false, message: messages.get(i) } : { ok: true, text: out[i] });
}

const inputs = makeInputs(100000, 20261222);

test("100,000 inputs over every key, as the native engine converts them", () => {
  let compared = 0;
  for (const key of keys) {
    const expected = native(["-z", zone, "-t", key], inputs);
    if (key === "s") convert("U0", "s2");  // the native run starts at precision 2
    for (let i = 0; i < inputs.length; i++) {
      const got = convert(inputs[i], key, { zone });
      if (got.ok !== expected[i].ok || (got.ok ? got.text !== expected[i].text : got.message !== expected[i].message)) {
        assert.fail(`${JSON.stringify(inputs[i])} -> ${key}: ${JSON.stringify(got)}, native ${JSON.stringify(expected[i])}`);
      }
      compared++;
    }
  }
  const all = native(["--all"], inputs);
  const more = ["i", "l", "jd", "mjd"].map((key) => [key, native(["-z", zone, "-t", key], inputs)]);
  for (let i = 0; i < inputs.length; i++) {
    const got = convertAll(inputs[i], { zone });
    const want = all[i].ok
      ? {
          ok: true,
          texts: Object.fromEntries([
            ...all[i].text.split("\t").map((t, j) => ["sgqjux"[j], t]),
            ...more.map(([key, outcomes]) => [key, outcomes[i].text]),
          ]),
        }
      : all[i];
    assert.deepEqual(got, want, JSON.stringify(inputs[i]));
    compared++;
  }
  const failures = all.filter((outcome) => !outcome.ok).length;
  assert.ok(failures > 10000 && failures < 90000, `${failures} of the inputs fail: a poor mix`);
  console.log(`${compared} conversions compared, no difference (${failures} inputs fail)`);
  convert("U0", "s2");
});

test("several keys of one reading", () => {
  assert.deepEqual(convertAll("2026-12-24T04:01:02.345Z", { keys: ["g", "u", "i3", "http-date"] }), {
    ok: true,
    texts: {
      g: "2026-12-24T04:01:02", u: "U1798084862", i3: "2026-12-24T04:01:02.345Z",
      "http-date": "Thu, 24 Dec 2026 04:01:02 GMT",
    },
  });
  assert.equal(convertAll("U0", { keys: ["g", "nonsense"] }).ok, false);
  assert.equal(convertAll("U0", { keys: [] }).ok, false);
  // The empty text is one moment for every key.
  const now = convertAll("", { keys: ["u", "g"] }).texts;
  assert.equal(convert(`U${now.u.slice(1)}`, "g").text, now.g);
});

test("many texts in one call, each as convert gives it", () => {
  // What convert gives, as convertMany gives it: by index.
  const byIndex = (conversions) => ({
    texts: conversions.map((c) => (c.ok ? c.text : null)),
    messages: conversions.map((c) => (c.ok ? null : c.message)),
  });
  const rows = [...caseRows("conversions.tsv"), ...caseRows("iso8601.tsv"), ...caseRows("http.tsv"),
                ...caseRows("machine.tsv"), ...caseRows("programs.tsv")];
  const inputs = rows.map(([, [input]]) => input);
  for (const key of ["g", "i3", "u", "ms", "l", "http", "uuid7", "ksuid"]) {
    const one = inputs.map((input) => convert(input, key, { zone: "Europe/Berlin" }));
    assert.deepEqual(convertMany(inputs, key, { zone: "Europe/Berlin" }), byIndex(one), key);
  }
  // Numbers alone with { from }, a Date and a bigint, blanks around, beyond
  // Latin-1 (the texts then go as UTF-16), an empty text, an iterable.
  const mixed = ["1766548862345", " 0 ", new Date(0), 86400n, "U1\u{1F600}", "", "\u00a0U7\u00a0"];
  assert.deepEqual(convertMany(mixed, "i3", { from: "ms", now: "U5" }),
                   byIndex(mixed.map((input) => convert(input, "i3", { from: "ms", now: "U5" }))));
  assert.deepEqual(convertMany(new Set(["U0", "x"]), "g"), byIndex([convert("U0", "g"), convert("x", "g")]));
  assert.deepEqual(convertMany([], "g"), { texts: [], messages: [] });
  // A message past ASCII comes back as the engine wrote it.
  const micro = convertMany(["U1.5\u00b5s", "U1x\u00b5s"], "i6");
  assert.deepEqual(micro, byIndex([convert("U1.5\u00b5s", "i6"), convert("U1x\u00b5s", "i6")]));
  const refused = convertMany(["U0", "U1"], "nonsense");
  assert.deepEqual(refused.texts, [null, null]);
  assert.ok(refused.messages.every((message) => message.startsWith("Error: unknown output key")));
  assert.deepEqual(convertMany(["U0"], "g", { zone: "Mars/Olympus" }).messages, ["Error: unknown time zone."]);
  // A key for each text: one moment in every key of the table, each row
  // as convert gives it (a notation that cannot hold it with its message),
  // a key that is none refusing only its own text, and patterns and zones.
  const keys = [...Object.keys(convertAll("U0").texts), "l3@Asia/Tokyo", "+%d.%m.%Y, %H:%M", "nonsense", "rfc3339"];
  for (const moment of ["U-1", "1600-01-01", "2026-12-24T04:01:02.345+01:00", "", "x"]) {
    const options = { zone: "Europe/Berlin", now: "U1798084862" };
    assert.deepEqual(convertMany(keys.map(() => moment), keys, options),
                     byIndex(keys.map((key) => convert(moment, key, options))), moment);
  }
  assert.throws(() => convertMany(["U0", "U1"], ["g"]), RangeError);
  assert.deepEqual(convertMany([], []), { texts: [], messages: [] });
  // A large batch: the memory grows under it.
  const many = Array.from({ length: 50000 }, (_, i) => `U${i * 86400}`);
  const written = convertMany(many, "g");
  assert.equal(written.texts[49999], convert(many[49999], "g").text);
  assert.equal(written.messages.filter((m) => m !== null).length, 0);
});

test("what a text is read as", () => {
  assert.deepEqual(readAs("2026-12-24T04:01:02+01:00"), { ok: true, key: "i", name: "RFC 3339 / ISO 8601" });
  assert.deepEqual(readAs(" 1766548862345 ", { from: "unix-ms" }),
                   { ok: true, key: "ms", name: "Unix time in milliseconds" });
  assert.equal(readAs("01JFYV09G00000000000000000").name, "ULID");
  assert.deepEqual(readAs(""), { ok: true });
  assert.deepEqual(readAs("now + 90d"), { ok: true });
  assert.deepEqual(readAs("2000-02-30"), { ok: false, message: "Error: day is out of range." });
  assert.deepEqual(readAs("1", { from: "nonsense" }), convert("1", "u", { from: "nonsense" }));
  // Every text that a key writes is read as a notation.
  for (const key of ["s", "g", "q", "j", "u", "x", "i3", "l", "jd", "mjd", "http", "ms", "filetime",
                     "excel", "uuid7", "uuid1", "ulid", "objectid", "ksuid"]) {
    const { text } = convert("2026-12-24T04:01:02.345Z", key, { zone: "Asia/Tokyo" });
    assert.equal(typeof readAs(text).name, "string", `${key}: ${text}`);
  }
});

test("blanks around a text are dropped", () => {
  assert.deepEqual(convert(" U0\t", "u"), { ok: true, text: "U0" });
  assert.equal(convertAll("  U0 ").texts.x, "U0x0");
  assert.deepEqual(convert("\u00a0U0\r\n", "u"), { ok: true, text: "U0" });
});

test("a Date, a bigint or a number is a moment", () => {
  assert.deepEqual(convert(new Date(Date.UTC(2026, 11, 24, 4, 1, 2, 345)), "i3"),
                   { ok: true, text: "2026-12-24T04:01:02.345Z" });
  assert.deepEqual(convert(new Date(0), "g"), { ok: true, text: "1970-01-01T00:00:00" });
  // The reckoning epoch, and a millisecond before it.
  assert.deepEqual(convert(new Date(-62135769600000), "g"), { ok: true, text: "0000-12-30T00:00:00" });
  assert.deepEqual(convert(new Date(-62135769600001), "g"),
                   { ok: false, message: "Error: date is out of acceptable range." });
  assert.deepEqual(convert(new Date(8.64e15), "i"), { ok: true, text: "+275760-09-13T00:00:00Z" });
  // i3 is toISOString over all of Date's years from 1, expanded from 10000 on.
  for (let i = 0; i <= 2000; ++i) {
    const date = new Date(Math.round(-62135596800000 + (8.64e15 + 62135596800000) * (i / 2000) ** 3));
    assert.equal(convert(date, "i3").text, date.toISOString());
  }
  assert.deepEqual(convert(946729800n, "g"), { ok: true, text: "2000-01-01T12:30:00" });
  // A number is JavaScript's milliseconds, as new Date(n) reads it, its
  // fraction kept; with { from } it is that count.
  for (const ms of [0, -1, 1766548862345, -62135596800000, 8.64e15]) {
    assert.equal(convert(ms, "i3").text, new Date(ms).toISOString(), String(ms));
  }
  assert.deepEqual(convert(1766548862345.5, "i6"), { ok: true, text: "2025-12-24T04:01:02.345500Z" });
  assert.deepEqual(convert(-0.25, "i6"), { ok: true, text: "1969-12-31T23:59:59.999750Z" });
  assert.deepEqual(convert(1e-7, "i9"), { ok: true, text: "1970-01-01T00:00:00.000000000Z" });
  assert.deepEqual(convert(1e21, "ms"), convert("U1000000000000000000000ms", "ms"));
  const before = Date.now();
  const now = Number(convert(Date.now(), "ms").text.slice(1, -2));
  assert.ok(now >= before && now <= Date.now(), String(now));
  assert.deepEqual(convert(1766548862.5, "i1", { from: "u" }), { ok: true, text: "2025-12-24T04:01:02.5Z" });
  assert.deepEqual(convert(1766548862n, "i", { from: "u" }), { ok: true, text: "2025-12-24T04:01:02Z" });
  assert.deepEqual(convert(1766548862345, "i3", { from: "auto" }),
                   { ok: true, text: "2025-12-24T04:01:02.345Z",
                     note: "read as Unix milliseconds (12 to 14 digits)" });
  assert.deepEqual(convert("1766548862", "i", { from: "auto" }),
                   { ok: true, text: "2025-12-24T04:01:02Z", note: "read as Unix seconds (up to 11 digits)" });
  assert.deepEqual(convert("U0", "i", { from: "auto" }), { ok: true, text: "1970-01-01T00:00:00Z" });
  for (const other of [NaN, Infinity, new Date(NaN), true, null, {}]) {
    assert.equal(convert(other, "g").ok, false, String(other));
  }
  assert.equal(convertAll(new Date(0)).texts.u, "U0");
});

// ---------------------------------------------------------------- state and limits

test("the stardate precision is the engine's state", () => {
  convert("U0", "s2");
  assert.equal(stardatePrecision(), 2);
  assert.deepEqual(convert("U0", "s"), { ok: true, text: "[-36]9350.00" });
  convert("garbage", "s5");  // the key is applied before anything is read
  assert.equal(stardatePrecision(), 5);
  assert.deepEqual(convert("U0", "s"), { ok: true, text: "[-36]9350.00000" });
  assert.equal(convertAll("U0").texts.s, "[-36]9350.0000");
  assert.equal(stardatePrecision(), 5, "convertAll leaves the precision alone");
  convert("U0", "s2");
});

test("inputs of any length, the clock, and the Latin-1 rule", () => {
  const megabyte = "U" + "0".repeat(1 << 20) + "1";
  assert.deepEqual(convert(megabyte, "u"), { ok: true, text: "U1" });
  assert.deepEqual(convert("x".repeat(1 << 20), "u"),
                   { ok: false, message: "Error: date format unrecognised." });
  const before = Math.floor(Date.now() / 1000);
  const now = Number(convert("", "u").text.slice(1));
  assert.ok(now >= before && now <= before + 2, `now is ${now}`);
  // The clock comes from JavaScript as a 64-bit count: right after 2038 too.
  const realNow = Date.now;
  try {
    Date.now = () => 4102444800000 + 5250;  // 2100-01-01T00:00:05.250
    assert.deepEqual(convert("", "g"), { ok: true, text: "2100-01-01T00:00:05" });
    assert.deepEqual(convert("", "u"), { ok: true, text: "U4102444805" });
  } finally {
    Date.now = realNow;
  }
  assert.deepEqual(convert("U\u0661", "u"), { ok: false, message: "Error: malformed Unix date." });
  assert.deepEqual(convert("U1\u{1F600}", "u"), { ok: false, message: "Error: malformed Unix date." });
  assert.deepEqual(convert("U0", "julian-day"), { ok: true, text: "JD2440587.500000" });
  assert.deepEqual(convertAll("2000-02-30"), { ok: false, message: "Error: day is out of range." });
});

// ---------------------------------------------------------------- zones

// The transitions of a TZif file's 64-bit data, in seconds since 1970.
function transitionsOf(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const counts = (at) => [0, 1, 2, 3, 4, 5].map((i) => view.getUint32(at + 20 + 4 * i));
  const [isut, isstd, leap, times, types, chars] = counts(0);
  const second = 44 + times * 5 + types * 6 + chars + leap * 8 + isstd + isut;
  const count = counts(second)[3];
  return Array.from({ length: count }, (_, i) => Number(view.getBigInt64(second + 44 + 8 * i)));
}

// Every zone of the packed database, as tessarin-convert answers from the
// system's files of the same tzdata: local time a second either side of each
// change from 1850 to 2100, and at moments before and after; and those local
// times read back in the zone.
test("every zone at every change, and before 1850 and after 2100, as the native engine", () => {
  const { zoneNames, tzVersion } = module;
  const folder = process.env.TZDIR || "/usr/share/zoneinfo";
  assert.equal(tzVersion, /^# version (\S+)/m.exec(readFileSync(`${folder}/tzdata.zi`, "latin1"))[1]);
  const from = Date.UTC(1850, 0, 1) / 1000;
  const to = Date.UTC(2101, 0, 1) / 1000;
  let compared = 0;
  for (const zone of zoneNames()) {
    if (zone === "UTC") continue;
    const moments = [];
    for (const t of transitionsOf(readFileSync(`${folder}/${zone}`))) {
      if (t >= from && t < to) moments.push(t - 1, t, t + 1);
    }
    for (let i = 0; i < 20; i++) moments.push(from - 1 - i * 997331, to + i * 48_000_007 + 12_345);
    const texts = moments.map((t) => `U${t}`);
    const expected = native(["-z", zone, "-t", "l"], texts);
    const local = [];
    texts.forEach((text, i) => {
      assert.deepEqual(convert(text, "l", { zone }), expected[i], `${zone} ${text}`);
      if (expected[i].ok && /^\d{4}-/.test(expected[i].text)) local.push(`${expected[i].text.slice(0, 19)}[${zone}]`);
    });
    const back = native(["-t", "u"], local);
    local.forEach((text, i) => assert.deepEqual(convert(text, "u"), back[i], text));
    compared += texts.length + local.length;
  }
  assert.ok(compared > 100000, `${compared} compared`);
});

// A platform that knows no zone of its own: local time is UTC, and the rest converts.
test("Etc/Unknown is UTC", () => {
  const script = `const m = await import(${JSON.stringify(pathToFileURL(process.env.TESSARIN_MODULE).href)});
    console.log(JSON.stringify([m.ownZone, m.convert("U0", "g"), m.convert("U0", "l")]));`;
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", script], {
    env: { ...process.env, TZ: "" }, encoding: "utf8",
  });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(JSON.parse(run.stdout), [
    "UTC", { ok: true, text: "1970-01-01T00:00:00" }, { ok: true, text: "1970-01-01T00:00:00+00:00" },
  ]);
});

// The lines of the CLI's --scan table, through the module: the same text,
// and each timestamp found where it stands.
test("the shared table of lines with timestamps", () => {
  const rows = caseRows("scan.tsv");
  assert.ok(rows.length > 25);
  for (const [row, [from, key, line, expected]] of rows) {
    const scanned = scan(line, key, { zone: "UTC", ...(from ? { from } : {}) });
    assert.equal(scanned.ok, true, row);
    assert.equal(scanned.text, expected, row);
    for (const found of scanned.found) {
      assert.equal(line.slice(found.offset, found.offset + found.length), found.text, row);
    }
  }
  // Offsets count UTF-16 code units, beyond Latin-1 too.
  const emoji = scan("\u{1F600} 2026-12-24T04:01:02Z \u20ac", "u");
  assert.deepEqual(emoji, {
    ok: true, text: "\u{1F600} U1798084862 \u20ac",
    found: [{ offset: 3, length: 20, text: "2026-12-24T04:01:02Z", ok: true, result: "U1798084862" }],
  });
  assert.deepEqual(scan("at 0000-12-31T00:00:00Z", "http").found[0],
                   { offset: 3, length: 20, text: "0000-12-31T00:00:00Z", ok: false,
                     message: "Error: an HTTP date holds the years 1 to 9999." });
  assert.equal(scan("x", "nonsense").ok, false);
});

// The engine's table of spans through the module, and now fixed for a call.
test("the shared table of spans", () => {
  const rows = caseRows("spans.tsv");
  assert.ok(rows.length > 30);
  for (const [row, [zone, a, b, key, result, message]] of rows) {
    const options = zone ? { zone } : {};
    if (b === "") {
      // The module's zone is local time's; calendar spans count on the
      // moment's own zone or UTC here, as the engine's table has them.
      if (zone) continue;
      assert.deepEqual(convert(a, key, options), outcome(result, message), row);
    } else {
      // The key, then --calendar and --largest=UNIT as tessarin-convert takes them.
      const [spanKey, ...words] = key.split(" ");
      const spanOptions = { ...options, key: spanKey };
      for (const word of words) {
        if (word === "--calendar") spanOptions.calendar = true;
        else spanOptions.largest = word.replace("--largest=", "");
      }
      assert.deepEqual(difference(a, b, spanOptions), outcome(result, message), row);
    }
  }
  // Every key and unit that the declarations name is the engine's.
  const declarations = readFileSync(new URL("../tessarin.d.ts", import.meta.url), "utf8");
  const union = (name) => [...declarations.match(new RegExp(`type ${name} = ([^;]*);`))[1]
    .matchAll(/"([^"]+)"/g)].map((match) => match[1]);
  for (const spanKey of union("SpanKey")) {
    assert.equal(difference("U0", "U86400", { key: spanKey }).ok, true, spanKey);
  }
  const refused = difference("U0", "U1", { key: "span-x" }).message;
  assert.deepEqual([...refused.matchAll(/span[-a-z]*/g)].map((match) => match[0]).slice(1),
                   union("SpanKey"));
  for (const unit of union("SpanUnit")) {
    assert.equal(difference("U0", "U86400", { largest: unit, calendar: true }).ok, true, unit);
  }
  assert.match(difference("U0", "U1", { largest: "fortnight" }).message, /unknown largest unit/);
  const now = "2026-12-24T12:00:00Z";
  assert.deepEqual(convert("now + 90d", "i", { now }), { ok: true, text: "2027-03-24T12:00:00Z" });
  assert.deepEqual(convert("tomorrow 09:00[Asia/Tokyo]", "i", { now }),
                   { ok: true, text: "2026-12-25T00:00:00Z" });
  assert.deepEqual(difference("2026-01-01", "2026-12-24", { largest: "hour" }),
                   { ok: true, text: "PT8568H" });
  assert.deepEqual(difference(now, "in 2 weeks", { now, key: "span-d" }), { ok: true, text: "14" });
  // An empty moment is now, on either side.
  assert.deepEqual(difference("", "now + P3D", { now }), { ok: true, text: "P3D" });
  assert.deepEqual(difference(" 2026-12-25T12:00Z ", "", { now }), { ok: true, text: "-P1D" });
  assert.equal(convert("now", "u", { now: "nonsense" }).ok, false);
  assert.equal(difference("U0", "U1", { key: "span-x" }).ok, false);
});

// The leap-second table packed with the zones, dated as tessarin-convert
// --version dates the system's; GPS time and TAI through it; texts read by
// a pattern ({ format }) as tessarin-convert --in-format reads them.
test("the leap seconds, and texts read by a pattern, as tessarin-convert", () => {
  const { convert, leapSecondsVersion } = module;
  const version = execFileSync(process.env.TESSARIN_CONVERT, ["--version"], { encoding: "latin1" });
  assert.equal(`leap seconds ${leapSecondsVersion}`, /^leap seconds .*$/m.exec(version)[0]);
  assert.deepEqual(convert("2026-12-24T04:01:02Z", "gps"), { ok: true, text: "gps:1482120080" });
  assert.deepEqual(convert("2017-01-01T00:00:36.5 TAI", "i1"), { ok: true, text: "2016-12-31T23:59:59.5Z" });
  const cases = [
    ["12/24/2026 4:01:02 AM", "%m/%d/%Y %I:%M:%S %p", "i"],
    ["24.12.2026, 04:01:02", "%d.%m.%Y, %H:%M:%S@Europe/Berlin", "l"],
    ["24-DEC-26 04.01.02.345678 AM", "%d-%b-%y %I.%M.%S.%N %p", "i6"],
    ["13/24/2026", "%m/%d/%Y", "i"],
    ["2026-12-24", "%V", "i"],
  ];
  for (const [text, format, key] of cases) {
    const native = spawnSync(process.env.TESSARIN_CONVERT, [`--in-format=${format}`, "-t", key, "--zone", "Europe/Berlin"],
                             { input: text + "\n", encoding: "latin1" });
    const got = convert(text, key, { format, zone: "Europe/Berlin" });
    if (native.status === 2) {
      assert.equal(got.ok, false, text);
      continue;
    }
    const expected = native.stdout.trim() === ""
      ? { ok: false, message: /: (Error: .*)$/m.exec(native.stderr)[1] }
      : { ok: true, text: native.stdout.trim() };
    assert.deepEqual(got, expected, `${text} by ${format}`);
  }
});

