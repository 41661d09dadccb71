#!/usr/bin/python3
"""An independent reader of the scan data in controller command text, for the tests: written from
the description of the two encodings alone.

    scan_text.py decode FILE   prints every CMD406 line as "406 WORDS W0 W1 ..." (the bit words, in
                               decimal) and every CMD407 line as "407 BYTES B0 B1 ..." (the level
                               bytes); exit 1 with the reason when a line is malformed

Bits (CMD406): the first number n is either the count of raw bit words that follow (n < 65536) or
runs + words * 65536 followed by that many run words. A run word holds a count of one-bits in its
low 16 bits and a count of zero-bits after them in its high 16 bits; the runs together are the
bit stream of the words, bit k being bit k % 32 of word k // 32.

Levels (CMD407): a word count, then that many words, each holding two (value, count) pairs:
value in bits 0..7, count in 8..15, then value and count in 16..23 and 24..31. A pair with
count 0 adds nothing. Numbers after the first are lower-case hexadecimal.
"""

import sys


class Malformed(Exception):
    pass


def fields_of(line, word):
    parts = line.split(",")
    if parts[0] != word:
        raise Malformed("not a %s line: %r" % (word, line))
    return parts[1:]


def hex_number(text):
    if not text or text != text.lower() or text.startswith("0x") or (len(text) > 1 and text[0] == "0"):
        raise Malformed("not a plain lower-case hexadecimal number: %r" % text)
    value = int(text, 16)
    if value >= 1 << 32:
        raise Malformed("wider than 32 bits: %r" % text)
    return value


def decode_bits(line):
    fields = fields_of(line, "CMD406")
    first = int(fields[0])
    numbers = [hex_number(f) for f in fields[1:]]
    if first < 65536:
        if len(numbers) != first:
            raise Malformed("raw line with %d words announced, %d given" % (first, len(numbers)))
        return numbers
    words, runs = first >> 16, first & 0xFFFF
    if len(numbers) != runs:
        raise Malformed("packed line with %d runs announced, %d given" % (runs, len(numbers)))
    bits = []
    for run in numbers:
        bits += [1] * (run & 0xFFFF) + [0] * (run >> 16)
    if len(bits) != words * 32:
        raise Malformed("runs give %d bits for %d words" % (len(bits), words))
    out = []
    for w in range(words):
        value = 0
        for k in range(32):
            value |= bits[w * 32 + k] << k
        out.append(value)
    return out


def decode_levels(line):
    fields = fields_of(line, "CMD407")
    count = int(fields[0])
    numbers = [hex_number(f) for f in fields[1:]]
    if len(numbers) != count:
        raise Malformed("level line with %d words announced, %d given" % (count, len(numbers)))
    out = []
    for word in numbers:
        for shift in (0, 16):
            value, repeat = (word >> shift) & 0xFF, (word >> (shift + 8)) & 0xFF
            out += [value] * repeat
    if len(out) % 4:
        raise Malformed("levels do not fill whole words: %d bytes" % len(out))
    return out


def decode(content):
    if not content.startswith(b"\r\n") or b"\n" in content.replace(b"\r\n", b""):
        raise Malformed("lines must each begin with CR LF")
    lines = []
    for line in content.decode("ascii").split("\r\n")[1:]:
        if line.startswith("CMD406,"):
            words = decode_bits(line)
            lines.append("406 %d %s" % (len(words), " ".join(map(str, words))))
        elif line.startswith("CMD407,"):
            levels = decode_levels(line)
            lines.append("407 %d %s" % (len(levels), " ".join(map(str, levels))))
    return lines


def main(argv):
    if len(argv) != 3 or argv[1] != "decode":
        print(__doc__)
        return 2
    try:
        with open(argv[2], "rb") as f:
            lines = decode(f.read())
    except (Malformed, ValueError) as error:
        print(error)
        return 1
    sys.stdout.write("".join(line.rstrip() + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
