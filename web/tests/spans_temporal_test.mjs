// Spans held to ECMAScript Temporal (npm's @js-temporal/polyfill, installed
// by the web_temporal_reference fixture): calendar and exact differences
// and moments plus or minus a span, in zones with changes of offset of an
// hour, of half an hour (Lord Howe) and of a day (Samoa), over random
// moments from 1600 to 2400 with milliseconds.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

const { convert, difference } = await import(process.env.TESSARIN_MODULE);
const require = createRequire(`${process.env.TESSARIN_TEMPORAL}/`);
const { Temporal } = await import(pathToFileURL(require.resolve("@js-temporal/polyfill")));

const zones = ["UTC", "Europe/Berlin", "Australia/Lord_Howe", "Pacific/Apia", "America/New_York",
               "Asia/Kolkata", "America/St_Johns", "Australia/Sydney"];

// A fixed sequence, so that a failure is met again.
let seed = 20261224;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

// Milliseconds of a moment from 1600 to 2400, often on a whole hour, where
// the changes of offset lie.
const someMoment = () => {
  const ms = between(-11676096000, 13569465600) * 1000;
  return random() < 0.5 ? ms - (ms % 3600000) : ms + between(0, 999);
};
const zoned = (ms, zone) => Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone);

test("calendar differences count as Temporal's until", () => {
  let compared = 0;
  for (const zone of zones) {
    for (const largest of ["year", "month", "week", "day"]) {
      for (let i = 0; i < 150; i++) {
        const a = someMoment();
        // Near a: within days, across a change of offset; or years away.
        const b = random() < 0.4 ? a + between(-3 * 86400, 3 * 86400) * 1000 : someMoment();
        const want = zoned(a, zone).until(zoned(b, zone), { largestUnit: largest }).toString();
        const got = difference(`U${a}ms`, `U${b}ms`, { calendar: true, largest, zone });
        assert.deepEqual(got, { ok: true, text: want }, `${zone} ${largest} ${a} ${b}`);
        ++compared;
      }
    }
  }
  assert.equal(compared, 4800);
});

test("exact differences count as Temporal's until in hours", () => {
  for (let i = 0; i < 500; i++) {
    const a = someMoment(), b = someMoment();
    const want = zoned(a, "UTC").until(zoned(b, "UTC"), { largestUnit: "hour" }).toString();
    assert.deepEqual(difference(`U${a}ms`, `U${b}ms`, { largest: "hour" }), { ok: true, text: want });
  }
});

test("a moment plus or minus a span lands where Temporal's add does", () => {
  for (const zone of zones) {
    for (let i = 0; i < 150; i++) {
      const a = someMoment();
      const fields = {};
      for (const [unit, most] of [["years", 30], ["months", 30], ["weeks", 10], ["days", 40],
                                  ["hours", 50], ["minutes", 100], ["seconds", 100]]) {
        if (random() < 0.4) fields[unit] = between(0, most);
      }
      if (Object.keys(fields).length === 0) fields.months = 1;
      const span = Temporal.Duration.from(fields);
      const minus = random() < 0.5;
      const want = (minus ? zoned(a, zone).subtract(span) : zoned(a, zone).add(span))
        .toInstant().toString({ fractionalSecondDigits: 3 });
      const text = `U${a}ms ${minus ? "-" : "+"} ${span.toString()}`;
      assert.deepEqual(convert(text, "i3", { zone }), { ok: true, text: want }, `${zone} ${text}`);
    }
  }
});
