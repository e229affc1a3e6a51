"""The case tables of tests/cases, as every runner reads them (the C++ one
is case_table.hpp): one row a line, fields parted by tabs, "#" lines and
empty lines skipped; "\\xHH" is the byte HH and "\\\\" a backslash, each
byte one character as Latin-1 reads it."""
import os


def unescaped(field):
    out, i, raw = bytearray(), 0, field.encode("latin-1")
    while i < len(raw):
        if raw[i:i + 2] == b"\\\\":
            out += b"\\"
            i += 2
        elif raw[i:i + 2] == b"\\x" and i + 3 < len(raw):
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(raw[i])
            i += 1
    return out.decode("latin-1")


def case_rows(folder, name, columns):
    """Each row of the table: the line as written, and its first columns
    fields unescaped (empty where the line has fewer)."""
    with open(os.path.join(folder, name), encoding="latin-1") as f:
        for line in f.read().split("\n"):
            if line and not line.startswith("#"):
                fields = [unescaped(field) for field in line.split("\t")]
                yield line, (fields + [""] * columns)[:columns]
