#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder that it may not depend on.

Folders are ordered in layers (the README's "Where things live"): a file may include headers of
its own layer and of any lower one, never of a higher layer or of a sibling of the same rank.
A folder that the table does not know is an error too, so a new folder is placed on purpose.

    check_includes.py [ROOT]     check the tree under ROOT (default: the repository)
"""
import os
import re
import sys

# (folder, rank). The longest folder that starts a path is the layer of the path; folders of the
# same rank are independent of each other. Tests and benchmarks may include everything.
LAYERS = [
    # Stand-ins for the platform, each knowing nothing of the system above it; platform/base holds
    # the few header-only helpers that several of them share.
    ("platform/base", 0),
    ("platform/win", 0),
    ("platform/drivers", 1),
    ("platform/gdi", 0),
    ("platform/ge", 0),
    ("platform/image", 1),
    ("platform/ui", 0),
    ("platform/com", 1),
    ("platform/fonts", 1),
    ("platform/storage", 2),
    # The core library, bottom to top; files directly in core/ are the library's entry.
    ("core/interfaces", 10),
    ("core/base", 11),
    ("core/geometry", 12),
    ("core/model/drawing", 13),
    ("core/model/document", 14),
    ("core/model/entities", 15),
    ("core/model/view", 16),
    ("core/model/commands", 17),
    ("core/model/application", 18),
    ("core/model/control", 19),
    ("core/model/tools", 20),
    ("core", 21),
    # Settings and localisation helpers and the progress window of the shell, which the component
    # libraries share.
    ("shell/settings", 30),
    ("shell/localisation", 31),
    ("shell/widgets", 32),
    ("shell/progress", 32),
    # Libraries that stand on the platform alone.
    ("controller", 35),
    ("halftone", 35),
    # The command library, the object-extension library, then the main program.
    ("commands/base", 40),
    ("commands", 41),
    # The library's module, profile and font engines, the barcodes built on them, then the library's
    # entry, which gathers the classes of both.
    ("extensions/text", 50),
    ("extensions/barcode", 51),
    ("extensions/marktext", 51),
    # The attribute bar: page lists and the edit manager, on the module and the shell's widgets.
    ("extensions/attribbar", 51),
    ("extensions", 52),
    ("app/shell/commandtext", 60),
    ("app/shell/program", 61),
    ("app/shell/mapdata", 62),
    ("app/shell/import", 62),
    ("app/shell/services", 62),
    ("app/shell/frame", 63),
    # Laser process planning stands on the shell's services (it is the data side behind them),
    # beside the frame; machine control goes above it.
    ("app/technics", 63),
    ("app/machine", 64),
    # The technics dialogs stand on planning and the shell's widgets, beside machine control, so
    # that no technics file reaches a machine header.
    ("app/technics/dialogs", 64),
    ("app/shell/view", 64),
    # The machine's dialogs and pages stand on machine control and the frame; machine control
    # reaches them only through the makers the program installs.
    ("app/machine/dialogs", 65),
    # Files directly in app/ are the composition root: the application object and main() build the
    # frame and the view and install the data and machine sides, so they sit above all of them.
    ("app", 70),
    # Programs that stand alone; of the controller support tools, SetupKmx40 links Inkwell.
    ("tools", 80),
    ("tools/Inkwell", 80),
    ("tools/SetupKmx40", 81),
    # The controller tools' message table; the USB link library reads the INF's ids as the setup
    # tool does.
    ("tools/Kmx40Ver", 80),
    ("tools/Tessel", 82),
    ("tools/Pellow", 80),
    ("tools/Ostrel", 80),
    ("setup", 80),
    ("brisko", 80),
]

UNCHECKED = ("tests/", "bench/", "build/", ".git/", "cmake/", "scripts/")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The (folder, rank) of a path relative to the root, or None when no folder holds it. Only
    folders have ranks: a file takes the rank of the longest folder that holds it."""
    best = None
    for folder, rank in LAYERS:
        if path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rank)
    return best


def allowed(source, target):
    if source[0] == target[0]:
        return True
    return target[1] < source[1]


def check_tree(root):
    problems = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel_folder == ".":
            rel_folder = ""
        dirs[:] = sorted(d for d in dirs if not (rel_folder + "/" + d + "/").lstrip("/").startswith(UNCHECKED)
                         and not d.startswith("."))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = (rel_folder + "/" + name).lstrip("/")
            source = layer_of(rel)
            if source is None:
                problems.append(f"{rel}: its folder has no place in the include layers")
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    target = layer_of(included)
                    if target is None or allowed(source, target):
                        continue
                    problems.append(f"{rel}:{number}: {source[0]} may not include {included} ({target[0]})")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) run against the layers")
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
