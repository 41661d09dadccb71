#!/usr/bin/python3
"""The drawings of bench_dxf_read, and ezdxf's own time to read one: its yardstick.

    dxf_lines.py write COUNT FILE   COUNT random LINE entities on layer 0, R2000, written by ezdxf
    dxf_lines.py read FILE          prints the CPU seconds ezdxf.readfile takes over FILE
"""
import random
import sys
import time

import ezdxf


def write(count, path):
    generator = random.Random(42)
    document = ezdxf.new("R2000")
    # Millimetres: ezdxf's default, metres, would make the drawing a kilometre wide.
    document.header["$INSUNITS"] = 4
    model = document.modelspace()
    # Coordinates stay inside the largest drawing the reader takes without asking (2000 mm).
    for _ in range(count):
        start = (generator.uniform(0, 1000), generator.uniform(0, 1000))
        end = (generator.uniform(0, 1000), generator.uniform(0, 1000))
        model.add_line(start, end)
    document.saveas(path)


def read(path):
    start = time.process_time()
    document = ezdxf.readfile(path)
    seconds = time.process_time() - start
    if len(document.modelspace()) == 0:
        sys.exit("no entities read")
    print(f"{seconds:.6f}")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(int(sys.argv[2]), sys.argv[3])
    else:
        read(sys.argv[2])
