"""The example python/examples/dask_convert.py on a LocalCluster of four
worker processes: 4 000 000 lines in 16 files, each file a partition of a
dask.bag that one call of convert_many converts, and every output file
byte for byte what tessarin-convert writes for the same file."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.environ["TESSARIN_CASES"]))
import mixed_texts  # noqa: E402

FILES, LINES = 16, 250_000


def test_a_dask_bag_on_four_worker_processes_gives_the_clis_output(tmp_path):
    convert = os.environ["TESSARIN_CONVERT"]
    texts = mixed_texts.mixed_texts(convert, LINES, 20270105)
    inputs = tmp_path / "in"
    inputs.mkdir()
    files = []
    for f in range(FILES):
        # Each file the texts from a place of its own, with empty and blank
        # lines among them (a refused text is among them already).
        lines = texts[f * 15_625:] + texts[:f * 15_625]
        for i in range(f, LINES, 4_999):
            lines[i] = "" if i % 2 else " \t"
        path = inputs / f"part-{f:02}.log"
        path.write_bytes(("\n".join(lines) + "\n").encode("latin-1"))
        files.append(str(path))
    example = os.path.join(os.environ["TESSARIN_EXAMPLES"], "dask_convert.py")
    subprocess.run([sys.executable, example, "--to", "i3", "--workers", "4", "--out", str(tmp_path / "out"),
                    *files], check=True, timeout=900)
    for path in files:
        with open(path, "rb") as lines:
            expected = subprocess.run([convert, "-t", "i3"], stdin=lines, capture_output=True).stdout
        got = (tmp_path / "out" / os.path.basename(path)).read_bytes()
        assert got.count(b"\n") == LINES
        assert got == expected, path
