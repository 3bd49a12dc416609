#!/usr/bin/env python3
"""Packs an assets folder into one input of the assets fuzz target.

    fuzz/pack_assets.py ASSETS_DIR OUT_FILE [PREFIX...]

Each file becomes its relative path, a NUL byte, its contents and a NUL byte
(assets_fuzz.cpp reads the same framing back). With PREFIXes only the files
whose path starts with one of them are packed, for smaller seeds.
"""
import pathlib
import sys


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    prefixes = sys.argv[3:]
    out = bytearray()
    for file in sorted(p for p in root.rglob("*") if p.is_file()):
        rel = file.relative_to(root).as_posix()
        if prefixes and not any(rel.startswith(p) for p in prefixes):
            continue
        out += rel.encode() + b"\0" + file.read_bytes() + b"\0"
    pathlib.Path(sys.argv[2]).write_bytes(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
