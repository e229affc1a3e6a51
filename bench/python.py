#!/usr/bin/env python3
"""The Python package's convert_many on a million Unix texts to RFC 3339,
against a loop of the standard library's datetime over the same moments
(datetime.fromtimestamp(...).isoformat()), the best of five rounds each.
Goal: at least 20 times the loop. Run it with the Python that has the
package (tools/dev python installs the wheel into build/python/python/venv):

    build/python/python/venv/bin/python bench/python.py
"""
import datetime
import time

import tessarin

seconds = list(range(1_700_000_000, 1_701_000_000))
texts = [f"U{s}" for s in seconds]


def best(work, rounds=5):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def loop():
    for s in seconds:
        datetime.datetime.fromtimestamp(s, datetime.timezone.utc).isoformat()


loop_time = best(loop)
many_time = best(lambda: tessarin.convert_many(texts, "i"))
none_time = best(lambda: tessarin.convert_many(texts, "i", errors="none"))
print(f"1 000 000 Unix texts to RFC 3339: a loop of datetime {loop_time * 1000:.0f} ms, "
      f"convert_many {many_time * 1000:.0f} ms ({loop_time / many_time:.1f}x; goal 20x), "
      f"with errors='none' {none_time * 1000:.0f} ms ({loop_time / none_time:.1f}x)")
