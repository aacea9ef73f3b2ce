#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are real inputs: the worked examples, and files crafted to reach each rule of the
code under test. Run it again after changing a seed; the files it writes are committed."""

import os
import struct
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def write_corpus(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# --- preset files ---------------------------------------------------------------------------

HEADER = bytes.fromhex("B9F60100")
SEPARATOR = bytes.fromhex("FFFFEEEE")
END = bytes.fromhex("FFFFFFFF")

# Table order with the defaults, as record number and record value.
PRESET_DEFAULTS = [
    (0x01, 1), (0x02, 4), (0x03, 0), (0x05, 64), (0x06, 4), (0x07, 64), (0x09, 35), (0x0A, 127),
    (0x10, 1), (0x11, 2), (0x12, 0), (0x13, 64), (0x14, 9), (0x15, 64), (0x16, 3), (0x17, 19),
    (0x18, 0), (0x19, 127), (0x20, 0x4000 + 128 * 64), (0x21, 0), (0x30, 1), (0x31, 96),
    (0x32, 96), (0x33, 127), (0x34, 127), (0x50, 0),
]


def record(number, value):
    return bytes([number, 0xF6]) + u16(value)


def preset(included, excluded):
    return (HEADER + b"".join(record(*r) for r in included) + SEPARATOR +
            b"".join(record(*r) for r in excluded) + END)


def preset_seeds():
    changed = dict(PRESET_DEFAULTS)
    changed.update({0x02: 4, 0x20: 0x6300, 0x50: 3})
    included = [(n, changed[n]) for n in (0x02, 0x20, 0x50)]
    excluded = [(n, v) for n, v in PRESET_DEFAULTS if n not in (0x02, 0x20, 0x50)]
    worked = preset(included, excluded)
    assert len(worked) == 116
    return {
        "worked_example.tqp": worked,
        "all_included.tqp": preset(PRESET_DEFAULTS, []),
        "all_excluded.tqp": preset([], PRESET_DEFAULTS),
        "trailing_byte.tqp": worked + b"\x00",
        "no_separator.tqp": HEADER + record(0x01, 0) + record(0x0A, 13) + END,
        "twice_across_separator.tqp": HEADER + record(0x01, 0) + SEPARATOR + SEPARATOR +
        record(0x01, 0) + END,
        "silent_numbers.tqp": record(0x04, 7) + record(0x40, 1) + record(0x41, 2) +
        record(0xB9, 1) + record(0x17, 0x1A) + END,
        "foreign_first.tqp": record(0x08, 0) + worked,
        "record_limit.tqp": b"".join(record(0x0A, i) for i in range(150)),
        "out_of_range_values.tqp": HEADER + record(0x02, 0xFFFF) + record(0x20, 0x0000) +
        record(0x13, 0x8000) + record(0x20, 0xFFFF) + END,
        "short_last_record.tqp": HEADER + record(0x0A, 13) + b"\x17\xF6",
    }


def main():
    write_corpus("preset_reader", preset_seeds())


if __name__ == "__main__":
    main()
