#!/usr/bin/python3
"""The yardstick of bench_export: ezdxf's add_line and saveas for COUNT random lines on layer 0 of
an R2000 drawing.

    export_lines.py COUNT FILE      prints the CPU seconds that adding the lines and saving take
"""
import random
import sys
import time

import ezdxf


def main(count, path):
    generator = random.Random(42)
    lines = [((generator.uniform(0, 1000), generator.uniform(0, 1000)),
              (generator.uniform(0, 1000), generator.uniform(0, 1000))) for _ in range(count)]
    start = time.process_time()
    document = ezdxf.new("R2000")
    model = document.modelspace()
    for begin, end in lines:
        model.add_line(begin, end, dxfattribs={"color": 1})
    document.saveas(path)
    print("%.6f" % (time.process_time() - start))


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
