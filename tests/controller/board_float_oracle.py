#!/usr/bin/python3
"""The board float by an independent road: Python's struct gives the IEEE single of each double.

Reads one double per line (C99 hexadecimal form) from the file named by the first argument and
writes, per line, the board word and the IEEE single bits after the round trip, both in hex.
"""
import struct
import sys


def single_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def board_word(bits):
    exponent = (((bits >> 23) & 0xFF) - 127) & 0xFF
    negative = bits >> 31
    fraction = bits & 0x7FFFFF
    if negative:
        fraction = ~fraction & 0x7FFFFF
    return exponent << 24 | negative << 23 | fraction


with open(sys.argv[1]) as numbers:
    for line in numbers:
        bits = single_bits(float.fromhex(line.strip()))
        print(f"{board_word(bits):08x} {bits:08x}")
