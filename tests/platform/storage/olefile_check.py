"""Reads a compound file with olefile, strict about defects, for the storage tests.

Usage: olefile_check.py FILE MANIFEST
Prints the stream paths olefile lists (JSON of listdir(), sorted), then checks that every
stream named in MANIFEST (lines "path<TAB>file with the expected bytes") reads back as expected.
Exits 0 when everything matched, 1 on a mismatch; olefile raises on any structural defect.
"""
import json
import sys

import olefile


def main():
    path, manifest = sys.argv[1], sys.argv[2]
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    print(json.dumps(sorted(ole.listdir())))
    ok = True
    with open(manifest, encoding="utf-8") as lines:
        for line in lines:
            name, expected_path = line.rstrip("\n").split("\t")
            with open(expected_path, "rb") as expected:
                if ole.openstream(name).read() != expected.read():
                    print("mismatch in stream " + name)
                    ok = False
    ole.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
