-- The extension's functions, NULL in and out, the refusals with their
-- SQLSTATEs, local time by a zone, and a uuid column, held where it can be
-- against PostgreSQL's own reading and writing of timestamps.
CREATE EXTENSION tessarin;
SET TimeZone = 'UTC';
SET DateStyle = 'ISO, YMD';
SET extra_float_digits = 0;

-- What a statement's error says, its SQLSTATE first, without stopping.
CREATE FUNCTION refusal(statement text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ' ' || SQLERRM;
END $$;

-- One moment in several notations, and back.
SELECT tessarin_convert('2026-12-24T04:01:02+01:00', 'u') AS unix,
       tessarin_convert('U1798081262', 'g') AS gregorian,
       tessarin_convert('U1798081262345ms', 'i3') AS rfc3339,
       tessarin_convert('U1798081262', 'stardate') AS stardate;
SELECT tessarin_convert(tessarin_convert('U1798081262', k), 'u') AS back, k
  FROM unnest(ARRAY['s4', 'j', 'g', 'q', 'x', 'i9', 'jd', 'http', 'ms', 'filetime', 'ticks', 'excel', 'ntp']) AS k;
-- Blanks around a text are dropped, as every front end drops them.
SELECT tessarin_convert(E' \t2026-12-24T04:01:02Z ', 'u');

-- Local time: UTC's unless a zone is named.
SELECT tessarin_convert('U1798081262', 'l') AS utc,
       tessarin_convert('U1798081262', 'l', 'Europe/Berlin') AS berlin,
       tessarin_convert('U1798081262', 'l3', 'America/New_York') AS new_york,
       tessarin_convert('U1782270062', 'l', 'Europe/Berlin') AS berlin_summer;

-- timestamptz both ways: a moment's microsecond, towards the past.
SELECT tessarin_timestamptz('2026-12-24T04:01:02.123456789+01:00') AS moment,
       tessarin_timestamptz('2026-12-24T04:01:02.123456789+01:00') = '2026-12-24 03:01:02.123456+00' AS equal,
       tessarin_timestamptz('U-1.0000009') AS before_1970,
       tessarin_timestamptz('filetime:133796016000000000') AS filetime;
SELECT tessarin_from_timestamptz('2026-12-24 04:01:02.345678+00', 'i6') AS rfc3339,
       tessarin_from_timestamptz('2026-12-24 04:01:02.345678+00', 'us') AS unix_us,
       tessarin_from_timestamptz('2026-12-24 04:01:02.345678+00', 'l', 'Asia/Tokyo') AS tokyo,
       tessarin_from_timestamptz('0001-12-30 00:00:00+00 BC', 'i6') AS first_moment,
       tessarin_from_timestamptz('294276-12-31 23:59:59.999999+00', 'i6') AS last_microsecond;
-- The ends of both ranges: the engine's first moment (0000-12-30, the
-- Julian calendar's 0001-01-01) and PostgreSQL's last microsecond.
SELECT tessarin_timestamptz('U-62135769600') AS first_moment,
       tessarin_timestamptz('U9224318015999999999us') AS last_microsecond;
-- Every microsecond that PostgreSQL writes reads back to itself, on
-- moments spread over its whole range.
SELECT count(*) AS moments,
       count(*) FILTER (WHERE tessarin_timestamptz(tessarin_from_timestamptz(t, 'i6')) IS DISTINCT FROM t) AS changed,
       count(*) FILTER (WHERE tessarin_from_timestamptz(t, 'i6') IS DISTINCT FROM to_char(t, 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')) AS unlike_to_char
  FROM (SELECT '0001-01-01 00:00:00+00'::timestamptz + g * interval '3652.4 days 1.234567 seconds' AS t
          FROM generate_series(0, 999) AS g) AS moments;

-- The time inside a uuid: version 7 (milliseconds), 1 and 6 (100 ns).
CREATE TABLE keyed (id uuid PRIMARY KEY);
INSERT INTO keyed VALUES ('0193fdb0-2600-7000-8000-000000000000'), ('1ef6a8b0-a0b0-11ef-8000-000000000000'),
                         ('1efa0b06-a8b0-6000-8000-000000000000');
SELECT id, tessarin_convert(id, 'i3') AS moment, tessarin_convert(id, 'l', 'Europe/Paris') AS paris FROM keyed ORDER BY id;
SELECT refusal($$SELECT tessarin_convert('0193fdb0-2600-4000-8000-000000000000'::uuid, 'g')$$);

-- NULL gives NULL.
SELECT tessarin_convert(NULL::text, 'g') IS NULL AS null_text, tessarin_convert('U0', NULL) IS NULL AS null_key,
       tessarin_convert(NULL::uuid, 'g') IS NULL AS null_uuid, tessarin_timestamptz(NULL) IS NULL AS null_timestamptz,
       tessarin_from_timestamptz(NULL, 'g') IS NULL AS null_moment;

-- Refusals: the engine's message, 22008 where a value lies outside its
-- range, 22007 for a text of no notation or of a wrong form, 22023 for a
-- key or zone of no name.
-- (The list of keys in the message of a key of no name is the table's,
-- which grows: shown up to where it begins.)
SELECT statement, regexp_replace(refusal(statement), 'the keys are .*', 'the keys are ...') AS refusal FROM (VALUES
  ($$SELECT tessarin_convert('2000-02-30', 'u')$$),
  ($$SELECT tessarin_convert('2026-13-01T00:00:00Z', 'u')$$),
  ($$SELECT tessarin_convert('U99999999999999999999999', 'g')$$),
  ($$SELECT tessarin_convert('U-11644473601', 'filetime')$$),
  ($$SELECT tessarin_convert('nonsense', 'u')$$),
  ($$SELECT tessarin_convert('', 'u')$$),
  ($$SELECT tessarin_convert('now', 'u')$$),
  ($$SELECT tessarin_convert('today', 'u')$$),
  ($$SELECT tessarin_convert('1798081262', 'g')$$),
  ($$SELECT tessarin_convert('U0', 'nonsense')$$),
  ($$SELECT tessarin_convert('U0', 'l', 'Mars/Olympus_Mons')$$),
  ($$SELECT tessarin_timestamptz('U9224318016000000000us')$$),
  ($$SELECT tessarin_from_timestamptz('0001-12-29 23:59:59.999999+00 BC', 'i6')$$),
  ($$SELECT tessarin_from_timestamptz('infinity', 'g')$$),
  ($$SELECT tessarin_from_timestamptz('-infinity', 'g')$$)
) AS cases (statement);
-- As a user sees one.
SELECT tessarin_convert('2000-02-30', 'u');

-- A refused row stops tessarin_convert's statement; tessarin_try_convert
-- gives it NULL and tessarin_message says why, and no other row is lost or
-- shifted.
CREATE TABLE mixed (n int, t text);
INSERT INTO mixed VALUES (1, 'U0'), (2, '2000-02-30'), (3, 'Thu, 24 Dec 2026 05:01:02 GMT'), (4, 'x'),
                         (5, '01JFYV09G00000000000000000'), (6, 'today'), (7, 'excel:45651.5');
SELECT n, t, tessarin_try_convert(t, 'g'), tessarin_message(t) FROM mixed ORDER BY n;
SELECT regexp_replace(refusal($$SELECT tessarin_try_convert(t, 'nonsense') FROM mixed$$), 'the keys are .*',
                      'the keys are ...') AS refusal;

-- Keys and zones from a column, each row its own: a key longer than the
-- names kept from row to row (a pattern of 67 characters) and then an
-- empty one, which is no key.
SELECT n, tessarin_convert('U1798081262', k, z) FROM (VALUES
  (1, '+%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S', 'Europe/Berlin'),
  (2, 'g', 'UTC'), (3, '+%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S', 'Asia/Tokyo'),
  (4, 'l', 'America/Argentina/ComodRivadavia')) AS keys (n, k, z) ORDER BY n;
SELECT regexp_replace(refusal($$SELECT string_agg(tessarin_convert('U0', k), '|' ORDER BY n)
  FROM (VALUES (1, '+%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S%-S'), (2, '')) AS keys (n, k)$$),
  'the keys are .*', 'the keys are ...') AS refusal;

-- IMMUTABLE: usable in an index's expression and folded by the planner.
CREATE TABLE logged (line text);
CREATE INDEX logged_by_moment ON logged (tessarin_timestamptz(line));
INSERT INTO logged VALUES ('2026-12-24T04:01:02Z'), ('Thu, 24 Dec 2026 05:01:02 GMT'), ('U1798084862');
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT line FROM logged WHERE tessarin_timestamptz(line) > tessarin_timestamptz('U1798081262');
SELECT line FROM logged WHERE tessarin_timestamptz(line) > tessarin_timestamptz('U1798081262') ORDER BY line;
RESET enable_seqscan;
SELECT provolatile, proparallel, proisstrict, count(*) FROM pg_proc
 WHERE proname LIKE 'tessarin%' GROUP BY 1, 2, 3;
