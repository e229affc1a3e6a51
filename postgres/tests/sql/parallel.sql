-- A million rows through tessarin_convert, in four parallel workers and the
-- leader, each row against PostgreSQL's own writing of the same moment:
-- Unix milliseconds over the years 1 to 9999.
SET TimeZone = 'UTC';
SET max_parallel_workers_per_gather = 4;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET parallel_leader_participation = on;

CREATE TABLE counted AS
  SELECT s, r, 'U' || (s * 1000 + r)::text || 'ms' AS t
    FROM (SELECT -62135596800 + g::bigint * 315537 AS s, g % 1000 AS r FROM generate_series(0, 999999) AS g) AS moments;
ANALYZE counted;
-- to_timestamp of whole seconds is exact here (|s| * 15625 < 2^53, so that
-- s * 10^6 microseconds is a double exactly), and so is adding the
-- milliseconds.
EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF)
SELECT count(*) FILTER (WHERE tessarin_convert(t, 'i3') IS DISTINCT FROM to_char(to_timestamp(s) + r * interval '1 millisecond',
                                                                 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')) AS unlike
  FROM counted;
SELECT count(*) AS rows,
       count(*) FILTER (WHERE tessarin_convert(t, 'i3') IS DISTINCT FROM to_char(to_timestamp(s) + r * interval '1 millisecond',
                                                                 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')) AS unlike_postgresql,
       count(*) FILTER (WHERE tessarin_timestamptz(t) IS DISTINCT FROM to_timestamp(s) + r * interval '1 millisecond') AS unlike_timestamptz
  FROM counted;

-- The same straight from generate_series: a million distinct texts, and
-- the first and last.
SELECT count(DISTINCT tessarin_convert('U' || g::text || 'ms', 'i3')) AS distinct_texts,
       min(tessarin_convert('U' || g::text || 'ms', 'i3')) AS first,
       max(tessarin_convert('U' || g::text || 'ms', 'i3')) AS last
  FROM generate_series(1798081262000, 1798081262000 + 999999) AS g;
