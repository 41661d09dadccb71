#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder that it may not depend on.

Folders are ordered in layers (the README's "Where things live"): a file may include headers of
its own layer and of any lower one, never of a higher layer or of a sibling of the same rank.
The programs that stand alone have no rank: each names the folders it stands on, so that they are
independent of each other and of the main program, and above nothing they do not use.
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
    ("platform/base", -1),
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
    # The command library, the object-extension library, then the main program. Inside the command
    # library: the shared base, the format handlers, the drawing commands (the preview reads files),
    # the editing commands on them beside the attribute editor, then the machining commands, which
    # chain and edit what they lead in; files directly in commands/ are the library's class table.
    # The base: the library's module, identifiers and settings below the geometry of curves and
    # points, below the helpers that every command shares.
    ("commands/base/library", 39.1),
    ("commands/base/geometry", 39.2),
    ("commands/base", 40),
    # The format handlers: the import model, the file and text tools on it, one room per format,
    # then the factory of handlers, the preview, and the import and export commands.
    ("commands/formats/model", 40.1),
    ("commands/formats/io", 40.2),
    ("commands/formats/dxf", 40.3),
    ("commands/formats/drill", 40.3),
    ("commands/formats/nc", 40.3),
    ("commands/formats/postscript", 40.3),
    ("commands/formats/hpgl", 40.3),
    ("commands/formats/pictures", 40.3),
    ("commands/formats/stitches", 40.3),
    ("commands/formats/native", 40.3),
    ("commands/formats", 41),
    # The drawing tools' shared support and the view commands, then the tools by family.
    ("commands/draw", 42),
    ("commands/draw/shapes", 42.5),
    ("commands/draw/text", 42.5),
    ("commands/draw/transform", 42.5),
    ("commands/draw/select", 42.5),
    # The edit steps and node editing, then the editing commands by family.
    ("commands/edit", 43),
    ("commands/edit/curves", 43.5),
    ("commands/edit/check", 43.5),
    ("commands/edit/arrays", 43.5),
    ("commands/edit/arrange", 43.5),
    ("commands/edit/images", 43.5),
    ("commands/attrib", 43),
    ("commands/machining", 44),
    ("commands", 45),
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
    # Laser process planning stands on the shell's services (it is the data side behind them):
    # the output records and what the program installs into planning at the bottom, then what
    # every process type's planning shares, the raster side, the process types, and the data-side
    # application beside the frame; machine control goes above it.
    ("app/technics/records", 62.1),
    ("app/technics/hooks", 62.1),
    ("app/technics/planning", 62.2),
    ("app/technics/raster", 62.3),
    ("app/technics/processes", 62.4),
    ("app/shell/frame", 63),
    ("app/technics", 63),
    # Machine control: its settings and messages, the motion cards, then the machine object with
    # its coordinate systems and output module (one layer: they call each other), then the panel.
    ("app/machine/base", 63.5),
    ("app/machine/cards", 63.6),
    ("app/machine", 64),
    ("app/machine/panel", 64.5),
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
]

# (folder, folders it includes) of the programs that stand alone. A program may include the folders
# it names and, for a program it names, what that one names; nothing else, so the programs stand
# beside each other and never on the main program. The folders ranked below a named folder do not
# come with it: the shell's helpers rank above the core library without using it, and a tool on
# them stands on no core.
STAND_ALONE = [
    ("tools/Inkwell", ("platform/win", "shell/settings")),
    # SetupKmx40 keeps its setup folders in an Inkwell settings file.
    ("tools/SetupKmx40", ("platform/ui", "platform/win", "shell/localisation", "tools/Inkwell")),
    # The controller tools' message table lives in Kmx40Ver.
    ("tools/Kmx40Ver", ("platform/drivers", "platform/ui", "platform/win")),
    # The USB link library reads the INF's ids as the setup tool does, and shares Kmx40Ver's
    # message table and transfer watchdog.
    ("tools/Tessel", ("platform/drivers", "platform/ui", "platform/win", "tools/Kmx40Ver", "tools/SetupKmx40")),
    ("tools/Pellow", ("platform/drivers", "platform/ui", "platform/win", "shell/settings")),
    ("tools/Ostrel", ("platform/drivers", "platform/ui", "platform/win")),
    ("setup", ("platform/ui", "platform/win", "shell/localisation", "shell/progress", "shell/settings")),
    ("brisko", ("platform/image", "platform/ui", "platform/win")),
]
# (room, layer): a sub-folder that shares its layer's place. Its files and the layer's include
# each other; it only gives a group of files that call each other a folder of its own.
ROOMS = [
    ("commands/edit/nodes", "commands/edit"),
    ("app/machine/coords", "app/machine"),
    ("app/machine/output", "app/machine"),
]
RANKS = dict(LAYERS)
ROOM_OF = dict(ROOMS)
STANDS_ON = dict(STAND_ALONE)

UNCHECKED = ("tests/", "bench/", "build/", ".git/", "cmake/", "scripts/")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The folder of the layer that holds a path relative to the root, or None when no folder holds
    it. Only folders have places: a file takes the place of the longest folder that holds it, and a
    file of a room the place of the room's layer."""
    best = None
    for folder in list(RANKS) + list(STANDS_ON) + list(ROOM_OF):
        if path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return ROOM_OF.get(best, best)


def below(folder):
    """The folders that a folder may include besides its own."""
    if folder in RANKS:
        return {other for other, rank in RANKS.items() if rank < RANKS[folder]}
    folders = set()
    for base in STANDS_ON[folder]:
        folders |= {base} | (below(base) if base in STANDS_ON else set())
    return folders


def allowed(source, target):
    return source == target or target in below(source)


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
                    problems.append(f"{rel}:{number}: {source} may not include {included} ({target})")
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
