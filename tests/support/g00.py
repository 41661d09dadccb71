#!/usr/bin/python3
"""An independent writer and reader of the output data file (.G00), for the tests: written from the
file's description alone, with nothing but struct, so that the C++ writer and reader are checked
against a second implementation rather than against themselves.

    g00.py dump FILE          prints the dump of FILE; exit 1 with the reason when it is damaged
    g00.py fixtures DIR       writes every fixture (NAME.g00) with its dump (NAME.txt) into DIR
    g00.py check DIR          1 unless DIR holds exactly what `fixtures` writes
    g00.py pulses FILE XLEN YLEN DX DY
                              prints the pulse targets of every path point of FILE, one "x y" a
                              line: (coordinate + offset) / pulse length, truncated toward zero

The file: archive string header, int16 version, then blocks each behind an int16 tag, then the
int16 end tag -10000 (any other tag announces a block). Numbers are raw little-endian. A string
is its byte length (below 255: one byte; up to 65533: 0xFF and a uint16; longer: 0xFF, 0xFFFF
and a uint32) and its bytes. A block: int16 coordinate system, int16 kind, the header parameter
list, int32 record count, per record an int16 type id and the record. A parameter list: int32
count, then (group, key, value) strings. A record: its parameter list, int32 point index, an
int32 read and ignored, int32 count c, c ignored 8-byte values, then its payload by type.

The dump shows what a reader keeps: header, version, and per block and record their fields.
Doubles print as "%.17g" (bits in hex when not finite); strings print quoted, bytes outside
printable ASCII as \\xHH, and strings longer than 64 bytes as their length and FNV-1a hash.
"""

import os
import struct
import sys

END_TAG = -10000
BLOCK_TAG = 10000
VERSION = 10001
LONG_STRING = 64


class Damaged(Exception):
    pass


# ---------------------------------------------------------------------------------------- writer

def string(text):
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    n = len(data)
    if n < 255:
        prefix = struct.pack("<B", n)
    elif n <= 65533:
        prefix = struct.pack("<BH", 0xFF, n)
    else:
        prefix = struct.pack("<BHI", 0xFF, 0xFFFF, n)
    return prefix + data


def params(triples):
    out = struct.pack("<i", len(triples))
    for triple in triples:
        out += b"".join(string(part) for part in triple)
    return out


def record(type_id, payload=b"", triples=(), point_index=-1, reserved=0, skipped=None):
    """One record behind its type id; `skipped` are the ignored 8-byte values (four zeros as
    writers leave them)."""
    if skipped is None:
        skipped = [b"\0" * 8] * 4
    base = params(list(triples)) + struct.pack("<iii", point_index, reserved, len(skipped)) + b"".join(skipped)
    return struct.pack("<h", type_id) + base + payload


def payload_101(value):
    return struct.pack("<d", value)


def payload_102(code, value):
    return struct.pack("<hi", code, value)


def payload_103(code, value1, value2):
    return struct.pack("<hii", code, value1, value2)


def payload_104(value):
    return struct.pack("<i", value)


def payload_201(x, y):
    return struct.pack("<dd", x, y)


def payload_301(value, points):
    return struct.pack("<di", value, len(points)) + b"".join(struct.pack("<ddd", *p) for p in points)


def payload_401(value, points):
    return struct.pack("<di", value, len(points)) + b"".join(struct.pack("<ddddd", *p) for p in points)


def payload_501(d1, d2, d3, d4, pairs):
    return struct.pack("<ddddi", d1, d2, d3, d4, len(pairs)) + b"".join(struct.pack("<dd", *p) for p in pairs)


def payload_601(value, vertices):
    return struct.pack("<di", value, len(vertices)) + b"".join(struct.pack("<dddhd", *v) for v in vertices)


def block(records, triples=(), coord_system=0, kind=2, tag=BLOCK_TAG):
    return struct.pack("<hhh", tag, coord_system, kind) + params(list(triples)) + \
        struct.pack("<i", len(records)) + b"".join(records)


def output_file(blocks, header="NOVAR_QTSF_Laser", version=VERSION):
    return string(header) + struct.pack("<h", version) + b"".join(blocks) + struct.pack("<h", END_TAG)


# ---------------------------------------------------------------------------------------- reader

class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise Damaged(f"{n} bytes wanted at offset {self.at}, {len(self.data) - self.at} left")
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def unpack(self, form):
        return struct.unpack(form, self.take(struct.calcsize(form)))

    def int16(self):
        return self.unpack("<h")[0]

    def int32(self):
        return self.unpack("<i")[0]

    def double(self):
        return self.unpack("<d")[0]

    def count(self, item_bytes):
        n = self.int32()
        if n < 0 or n * item_bytes > len(self.data) - self.at:
            raise Damaged(f"count {n} at offset {self.at - 4} exceeds the bytes left")
        return n

    def string(self):
        n = self.unpack("<B")[0]
        if n == 0xFF:
            n = self.unpack("<H")[0]
            if n == 0xFFFF:
                n = self.unpack("<I")[0]
        return self.take(n)


def read_params(reader):
    return [(reader.string(), reader.string(), reader.string()) for _ in range(reader.count(3))]


def read_record(reader, type_id):
    triples = read_params(reader)
    point_index, _ignored, skipped = reader.unpack("<iii")
    if skipped > 0:
        reader.take(8 * skipped)
    fields = []
    if type_id == 101:
        fields.append(("value", reader.double()))
    elif type_id == 102:
        fields += [("code", reader.int16()), ("value", reader.int32())]
    elif type_id == 103:
        fields += [("code", reader.int16()), ("value1", reader.int32()), ("value2", reader.int32())]
    elif type_id == 104:
        fields.append(("value", reader.int32()))
    elif type_id == 201:
        fields += [("x", reader.double()), ("y", reader.double())]
    elif type_id == 301:
        fields.append(("value", reader.double()))
        fields.append(("points", [reader.unpack("<ddd") for _ in range(reader.count(24))]))
    elif type_id == 401:
        fields.append(("value", reader.double()))
        fields.append(("points", [reader.unpack("<ddddd") for _ in range(reader.count(40))]))
    elif type_id == 501:
        fields += [(name, reader.double()) for name in ("d1", "d2", "d3", "d4")]
        fields.append(("pairs", [reader.unpack("<dd") for _ in range(reader.count(16))]))
    elif type_id == 601:
        fields.append(("value", reader.double()))
        fields.append(("vertices", [reader.unpack("<dddhd") for _ in range(reader.count(34))]))
    elif type_id != -1:
        raise Damaged(f"record type {type_id}")
    return {"type": type_id, "params": triples, "pointIndex": point_index, "fields": fields}


def read_block(reader):
    coord_system, kind = reader.unpack("<hh")
    triples = read_params(reader)
    records = [read_record(reader, reader.int16()) for _ in range(reader.count(18))]
    return {"coordSystemId": coord_system, "blockKind": kind, "header": triples, "records": records}


def read_file(data, application="Laser"):
    reader = Reader(data)
    header = reader.string()
    if header.lower() != f"NOVAR_QTSF_{application}".encode().lower():
        raise Damaged(f"header {header!r}")
    version = reader.int16()
    blocks = []
    while True:
        tag = reader.int16()
        if tag == END_TAG:
            break
        blocks.append(read_block(reader))
    return {"header": header, "version": version, "blocks": blocks}


# ------------------------------------------------------------------------------------------ dump

def number(value):
    if value != value or value in (float("inf"), float("-inf")):
        return "bits:%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]
    return "%.17g" % value


def quoted(data):
    if len(data) > LONG_STRING:
        digest = 0xcbf29ce484222325
        for byte in data:
            digest = ((digest ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
        return "<%d bytes fnv1a %016x>" % (len(data), digest)
    text = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else "\\x%02x" % b for b in data)
    return '"' + text + '"'


def dump_params(lines, indent, triples):
    lines.append(f"{indent}params {len(triples)}")
    for group, key, value in triples:
        lines.append(f"{indent}  {quoted(group)} {quoted(key)} {quoted(value)}")


def dump_field(lines, indent, name, value):
    if isinstance(value, list):
        lines.append(f"{indent}{name} {len(value)}")
        for row in value:
            lines.append(indent + "  " + " ".join(str(v) if isinstance(v, int) else number(v) for v in row))
    elif isinstance(value, int):
        lines.append(f"{indent}{name} {value}")
    else:
        lines.append(f"{indent}{name} {number(value)}")


def dump(content):
    lines = [f"header {quoted(content['header'])}", f"version {content['version']}"]
    for block_content in content["blocks"]:
        lines.append("block")
        lines.append(f"  coordSystemId {block_content['coordSystemId']}")
        lines.append(f"  blockKind {block_content['blockKind']}")
        dump_params(lines, "  ", block_content["header"])
        lines.append(f"  records {len(block_content['records'])}")
        for rec in block_content["records"]:
            lines.append(f"  record {rec['type']} pointIndex {rec['pointIndex']}")
            dump_params(lines, "    ", rec["params"])
            for name, value in rec["fields"]:
                dump_field(lines, "    ", name, value)
    lines.append("end")
    return "\n".join(lines) + "\n"


# -------------------------------------------------------------------------------------- fixtures

LASER = "TECHPATH_LASER"


def fixtures():
    """(name, bytes) of every fixture. Those whose name starts with "read_" are only read (another
    writer's choices, the replay's cases); the C++ writer reproduces all the others."""
    every_record = block([
        record(102, payload_102(1, 0), [(LASER, "LASERPOWER_WORKPOWER", "55.500")], point_index=0),
        record(101, payload_101(0.2), point_index=1),
        record(103, payload_103(15, 1, 30), point_index=2),
        record(104, payload_104(11002), [(LASER, "CHANGSPEED_CFG_STARTSPEED", "12800"),
                                         (LASER, "CHANGSPEED_CFG_WORKACC", "1536000")], point_index=3),
        record(201, payload_201(20.0, -9999999.0), [("TECHCODE", "PEN_CONTROL_TYPE", "1")], point_index=4),
        record(301, payload_301(-10000.0, [(0.0, 0.0, 0.0), (10.5, -3.25, 0.0), (1e300, 5e-324, -0.0)]),
               [(LASER, "TECHPATH_ENGRAVE", "SCANY")], point_index=5),
        record(401, payload_401(2.5, [(1.0, 2.0, 3.0, 2.5, 0.0), (4.0, 5.0, 6.0, 2.5, 0.0)]), point_index=8),
        record(501, payload_501(200.0, 12.75, -1.5, 101.5, [(3.0, 0.0), (98.0, 255.0)]), point_index=10),
        record(601, payload_601(7.0, [(1.0, 1.0, 0.0, 0, 0.0), (2.0, 3.0, 0.5, 1, 0.0)]), point_index=11),
        record(-1, point_index=12),
    ], [(LASER, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK"), (LASER, "TECHPATH_LAYERCOLORKEY", "10"),
        ("SPLITBLOCK", "BLOCKNUMBER", "0")], coord_system=0)
    two_blocks = [
        block([record(102, payload_102(2, 1), point_index=0), record(301, payload_301(50.0, []), point_index=1)],
              [(LASER, "TECHPATH_LAYERCOLORKEY", "20")], coord_system=3),
        block([], coord_system=-2, kind=2),
    ]
    strings = block([record(102, payload_102(0, 0), [("", "A", "B" * 254), ("C" * 255, "", "D"),
                                                      ("G", "K", "E" * 65534)], point_index=0)],
                    [("\u6fc0\u5149", "KEY", "\u503c")])
    # What another writer may leave: a header in lower case, another version, a block behind a
    # tag other than 10000, a negative block kind, lower-case keys, a short string in the long
    # form, seven ignored values after a record's base block.
    short_in_long_form = struct.pack("<BH", 0xFF, 3) + b"ABC"
    foreign = (string("novar_qtsf_laser") + struct.pack("<h", 7) +
               struct.pack("<hhh", 12345, 1, -3) + params([("techpath_laser", "techpath_layercolorkey", "5")]) +
               struct.pack("<i", 2) +
               record(101, payload_101(1.5), [("orvane", "uplen", "1")], point_index=9, reserved=77,
                      skipped=[struct.pack("<d", n) for n in range(7)]) +
               struct.pack("<h", 104) + struct.pack("<i", 1) + short_in_long_form + string("K") + string("V") +
               struct.pack("<iii", -1, 0, 0) + payload_104(12001) +
               struct.pack("<h", END_TAG))
    # What the replay and the estimate read (laid out in their tests): layers 1 (paths), 2 (scan
    # line, colour command, scan move, point, 3-D path), 3 (split block 1), 4 (pen offset) and a
    # block without a layer; and a block whose lengths and times are worked by hand.
    unset = -9999999.0
    replay = [
        block([record(301, payload_301(-10000.0, [(0.0, 0.0, 0.0), (3.0, 4.0, 0.0)])),
               record(301, payload_301(100.0, [(3.0, 4.0, 0.0), (3.0, 12.0, 0.0), (10.0, 12.0, 0.0)]))],
              [(LASER, "TECHPATH_LAYERCOLORKEY", "1"), ("SPLITBLOCK", "BLOCKNUMBER", "0")]),
        block([record(102, payload_102(2, 1)),
               record(501, payload_501(200.0, 20.0, 0.0, 120.0, [(30.0, 0.0), (90.0, 255.0), (110.0, -200.0)])),
               record(301, payload_301(100.0, [(0.0, 30.0, 0.0), (50.0, 30.0, 0.0)]), [(LASER, "TECHPATH_ENGRAVE", "SCANY")]),
               record(301, payload_301(100.0, [(50.0, 30.0, 0.0), (50.0, 50.0, 0.0)])),
               record(101, payload_101(0.5)),
               record(401, payload_401(0.0, [(60.0, unset, 0.0, 0.0, 0.0), (unset, 60.0, 0.0, 0.0, 0.0)]))],
              [(LASER, "TECHPATH_LAYERCOLORKEY", "2")]),
        block([record(301, payload_301(100.0, [(0.0, 100.0, 0.0), (10.0, 100.0, 0.0)]))],
              [(LASER, "TECHPATH_LAYERCOLORKEY", "3"), ("SPLITBLOCK", "BLOCKNUMBER", "1")]),
        block([record(301, payload_301(100.0, [(0.0, 200.0, 0.0), (10.0, 200.0, 0.0)]))]),
        block([record(601, payload_601(50.0, [(1.5, 298.0, 0.0, 0, 0.0), (1.5, 308.0, 0.0, 0, 0.0)]))],
              [(LASER, "TECHPATH_LAYERCOLORKEY", "4"), (LASER, "TECHPATH_PENOFFSETX", "1.5"),
               (LASER, "TECHPATH_PENOFFSETY", "-2")]),
    ]
    estimate = block([
        record(301, payload_301(10.0, [(30.0, 40.0, 0.0)])),
        record(301, payload_301(-10000.0, [(30.0, 100.0, 0.0)])),
        record(501, payload_501(100.0, 100.0, 30.0, 230.0, [])),
        record(101, payload_101(1.5)),
        record(301, payload_301(0.0, [(230.0, 110.0, 0.0)])),
    ])
    return [
        ("empty", output_file([])),
        ("every_record", output_file([every_record])),
        ("two_blocks", output_file(two_blocks)),
        ("strings", output_file([strings])),
        ("read_foreign_writer", foreign),
        ("read_replay", output_file(replay)),
        ("read_estimate", output_file([estimate])),
    ]


def write_fixtures(folder, made=None):
    """Writes the fixtures (those of this file unless `made` gives other (name, bytes) pairs)."""
    os.makedirs(folder, exist_ok=True)
    for name, data in made if made is not None else fixtures():
        with open(os.path.join(folder, name + ".g00"), "wb") as out:
            out.write(data)
        with open(os.path.join(folder, name + ".txt"), "w", encoding="ascii", newline="\n") as out:
            out.write(dump(read_file(data)))


def check_fixtures(folder, made=None):
    problems = []
    expected = {}
    for name, data in made if made is not None else fixtures():
        expected[name + ".g00"] = data
        expected[name + ".txt"] = dump(read_file(data)).encode("ascii")
    for name, data in expected.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
            continue
        with open(path, "rb") as stored:
            if stored.read() != data:
                problems.append(f"{name}: differs from what the writer makes")
    for name in sorted(os.listdir(folder)):
        if name not in expected:
            problems.append(f"{name}: no fixture of that name")
    return problems


def pulse_targets(content, x_length, y_length, dx, dy):
    """The card targets of every fit point of every path record, in file order."""
    lines = []
    for block_content in content["blocks"]:
        for rec in block_content["records"]:
            if rec["type"] != 301:
                continue
            for x, y, _vertex in dict(rec["fields"])["points"]:
                lines.append("%d %d" % (int((x + dx) / x_length), int((y + dy) / y_length)))
    return "".join(line + "\n" for line in lines)


def main(argv):
    if len(argv) == 3 and argv[1] == "dump":
        with open(argv[2], "rb") as source:
            data = source.read()
        try:
            sys.stdout.write(dump(read_file(data)))
        except Damaged as damage:
            print(f"damaged: {damage}", file=sys.stderr)
            return 1
        return 0
    if len(argv) == 3 and argv[1] == "fixtures":
        write_fixtures(argv[2])
        return 0
    if len(argv) == 7 and argv[1] == "pulses":
        with open(argv[2], "rb") as source:
            content = read_file(source.read())
        sys.stdout.write(pulse_targets(content, *(float(value) for value in argv[3:7])))
        return 0
    if len(argv) == 3 and argv[1] == "check":
        problems = check_fixtures(argv[2])
        for problem in problems:
            print(problem)
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
