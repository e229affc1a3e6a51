"""The Python package against the shared case tables (as the engine, the
module and tessarin-convert read them), against Python's own datetime and
NumPy's datetime64, and against a loop of the standard library for speed."""
import datetime
import os
import sys
import time

import numpy
import pandas
import pytest

import tessarin

CASES = os.environ.get("TESSARIN_CASES", os.path.join(os.path.dirname(__file__), "..", "..", "tests", "cases"))
sys.path.insert(0, os.path.dirname(os.path.abspath(CASES)))  # tests/, with the tables' reader
import case_table  # noqa: E402


def case_rows(name, columns):
    return case_table.case_rows(CASES, name, columns)


def said_in_python(message):
    """A table's message as the package says it: a number alone's points to
    from_ where the tables' (the dialogs') point to the From list."""
    return message.replace("or choose what it counts in the From list.", 'or say what it counts with from_ (from_="ms").')


def outcome(text, key, **options):
    try:
        return tessarin.convert(text, key, **options), ""
    except tessarin.ConversionError as error:
        return "(none)", str(error)


def test_the_shared_tables_of_conversions():
    rows = [row for table in ("conversions.tsv", "iso8601.tsv", "http.tsv") for row in case_rows(table, 4)]
    assert len(rows) > 200
    for line, (text, key, result, message) in rows:
        assert outcome(text, key) == (result, said_in_python(message)), line


def test_the_shared_tables_of_machine_counts_and_of_programs():
    rows = [row for table in ("machine.tsv", "programs.tsv") for row in case_rows(table, 5)]
    assert len(rows) > 160
    for line, (count, text, key, result, message) in rows:
        assert outcome(text, key, from_=count or None) == (result, said_in_python(message)), line


def test_bytes_are_read_as_a_file_is_and_str_by_the_latin1_rule():
    assert tessarin.convert(b"U1.5\xc2\xb5s", "i6") == tessarin.convert("U1.5\u00b5s", "i6")
    assert tessarin.convert(" \u00a0U0\u00a0\n", "g") == "1970-01-01T00:00:00"
    with pytest.raises(tessarin.ConversionError, match="malformed Unix date"):
        tessarin.convert("U1\U0001F600", "g")
    with pytest.raises(TypeError):
        tessarin.convert(12, "g")


def test_errors_are_value_errors_with_the_engines_message():
    assert issubclass(tessarin.ConversionError, ValueError)
    with pytest.raises(tessarin.ConversionError) as error:
        tessarin.convert("2026-02-30", "u")
    assert str(error.value) == "Error: day is out of range."
    with pytest.raises(tessarin.ConversionError, match="unknown output key"):
        tessarin.convert("U0", "nonsense")
    with pytest.raises(tessarin.ConversionError, match="unknown time zone"):
        tessarin.convert("U0", "l", zone="Mars/Olympus")


def test_local_time_in_a_zone_and_the_default_key():
    assert tessarin.convert("U1782907200", "l", zone="Europe/Berlin") == "2026-07-01T14:00:00+02:00"
    assert tessarin.convert("U1782907200", "l", zone="Asia/Tokyo") == "2026-07-01T21:00:00+09:00"
    assert tessarin.convert("U0") == tessarin.convert("U0", "s4")


def test_many_texts_as_each_alone():
    texts = [text for _, (text, *_rest) in case_rows("conversions.tsv", 4)]
    for key in ("g", "i3", "u", "ms", "http", "uuid7"):
        many = tessarin.convert_many(texts, key, errors="none")
        assert many.dtype == object and many.shape == (len(texts),)
        for text, converted in zip(texts, many):
            result, message = outcome(text, key)
            assert converted == (None if message else result), (text, key)
    # A NumPy array of str and one of bytes, a generator, an empty list.
    assert list(tessarin.convert_many(numpy.array(["U0", "U86400"]), "g")) == [
        "1970-01-01T00:00:00", "1970-01-02T00:00:00"]
    assert list(tessarin.convert_many(numpy.array([b"U0"]), "u")) == ["U0"]
    assert list(tessarin.convert_many((f"U{i}" for i in range(3)), "u")) == ["U0", "U1", "U2"]
    assert tessarin.convert_many([], "g").shape == (0,)
    with pytest.raises(tessarin.ConversionError) as error:
        tessarin.convert_many(["U0", "x", "y"], "g")
    assert error.value.index == 1
    with pytest.raises(ValueError, match="errors"):
        tessarin.convert_many(["U0"], "g", errors="ignore")


def test_empty_texts_are_now_or_kept_empty_as_a_batchs_lines():
    now = tessarin.convert("", "u")
    texts = ["U5", "", " \t", "\xa0", "x", "U7"]
    kept = tessarin.convert_many(texts, "u", errors="none", empty="keep")
    assert list(kept) == ["U5", "", "", "", None, "U7"]
    assert list(tessarin.convert_many(["", "U5"], "u", empty="keep")) == ["", "U5"]
    # By default an empty text is the current time, as convert's, read once
    # for the whole call.
    assert abs(int(tessarin.convert_many([""], "u")[0][1:]) - int(now[1:])) <= 2
    assert len(set(tessarin.convert_many(["now"] * 300_000 + [""], "i9"))) == 1
    with pytest.raises(ValueError, match="empty"):
        tessarin.convert_many(["U0"], "g", empty="error")


def test_a_number_alone_points_to_from_():
    with pytest.raises(tessarin.ConversionError, match=r"a number alone names no notation.*from_=\"ms\""):
        tessarin.convert("1798081262345", "g")
    assert tessarin.convert("1798081262345", "i3", from_="ms") == "2026-12-24T03:01:02.345Z"


def test_a_large_batch_on_several_threads_gives_each_texts_answer():
    seconds = numpy.random.default_rng(20270103).integers(-2208988800, 4102444800, 200_000)
    texts = [f"U{s}" for s in seconds]
    many = tessarin.convert_many(texts, "i")
    for s, converted in zip(seconds[::997], many[::997]):
        expected = (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=int(s))).isoformat() + "Z"
        assert converted == expected


def test_threads_of_python_each_in_their_own_zone():
    # One thread converts many texts without the GIL while others convert
    # one at a time in other zones: none waits for ever, each gets its zone.
    import threading
    texts = [f"U{1782907200 + i}" for i in range(200_000)]
    failures = []

    def many():
        for _ in range(5):
            if tessarin.convert_many(texts, "l", zone="Asia/Tokyo")[0] != "2026-07-01T21:00:00+09:00":
                failures.append("many")

    def one():
        for _ in range(2000):
            if tessarin.convert("U1782907200", "l", zone="Europe/Berlin") != "2026-07-01T14:00:00+02:00":
                failures.append("one")

    threads = [threading.Thread(target=many)] + [threading.Thread(target=one) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
    assert not any(thread.is_alive() for thread in threads)
    assert not failures


def test_datetime64_both_ways_against_numpy():
    moments = numpy.array(["1677-09-22T00:12:43.145224193", "1970-01-01T00:00:00",
                           "2026-12-24T04:01:02.123456789", "2262-04-11T23:47:16.854775807"],
                          dtype="datetime64[ns]")
    texts = tessarin.from_datetime64(moments, "i9")
    assert list(texts) == [str(m) + "Z" for m in moments]
    assert (tessarin.to_datetime64(texts, "ns") == moments).all()
    assert tessarin.to_datetime64(["2026-12-24T04:01:02.5Z"], "s")[0] == numpy.datetime64("2026-12-24T04:01:02", "s")
    # Before 1970 the part of a unit goes towards the past, as the count writers round.
    assert tessarin.to_datetime64(["1969-12-31T23:59:59.9999Z"], "ms")[0] == numpy.datetime64(-1, "ms")
    assert numpy.isnat(tessarin.to_datetime64(["x", "U0"], errors="none")[0])
    with pytest.raises(tessarin.ConversionError, match="beyond datetime64"):
        tessarin.to_datetime64(["3000-01-01T00:00:00Z"], "ns")
    assert list(tessarin.from_datetime64(numpy.array(["NaT", 0], dtype="datetime64[ms]"), "u")) == [None, "U0"]
    assert list(tessarin.from_datetime64(numpy.array([1798084862345], dtype="datetime64[ms]"), "uuid7")) == [
        tessarin.convert("U1798084862345ms", "uuid7")]
    with pytest.raises(TypeError):
        tessarin.from_datetime64(numpy.array([1, 2]), "g")


def test_a_pandas_series_through_datetime64():
    series = pandas.Series(["133796016000000000", "133796016005000000"])
    moments = tessarin.to_datetime64(series.to_numpy(), "ns", from_="filetime")
    back = pandas.Series(moments)
    assert str(back[0]) == "2024-12-25 12:00:00"
    assert str(back[1]) == "2024-12-25 12:00:00.500000"
    assert list(tessarin.from_datetime64(back.to_numpy(), "filetime")) == [
        "filetime:133796016000000000", "filetime:133796016005000000"]


def test_a_million_texts_far_faster_than_a_python_loop():
    # bench/python.py measures it against the goal of 20 times; here a
    # floor that a busy machine keeps.
    seconds = list(range(1_700_000_000, 1_701_000_000))
    start = time.perf_counter()
    for s in seconds:
        datetime.datetime.fromtimestamp(s, datetime.timezone.utc).isoformat()
    loop = time.perf_counter() - start
    texts = [f"U{s}" for s in seconds]
    start = time.perf_counter()
    many = tessarin.convert_many(texts, "i")
    elapsed = time.perf_counter() - start
    assert many[0] == "2023-11-14T22:13:20Z" and many[-1] == "2023-11-26T11:59:59Z"
    assert loop / elapsed >= 5
