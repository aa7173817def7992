#!/usr/bin/env python3
"""Checks that every source folder includes only from the folders it may use.

Reads each #include of every *.cpp and *.h under the source folders and fails, naming
the file, the line and the folder, when a folder includes from a folder it must not
(the table below; README.md draws it). An include that climbs out with "../" fails as
well, and so does a folder with sources that has no row in the table.

    scripts/check_layering.py [SOURCE_ROOT]     (the repository by default)
"""

import os
import re
import sys

# Which folders each folder may include from, besides itself. A folder above another
# may include everything that one may: the rows list it all, so that each reads alone.
LOWER = ["codec", "ais", "link", "config", "receiver"]
ALLOWED = {
    "codec": [],
    "ais": ["codec"],
    "link": ["codec"],
    "config": ["codec", "link"],
    "receiver": ["codec", "ais", "link", "config"],
    "sim": ["codec", "ais", "link", "config"],
    "views": LOWER,
    # The toolkit-free part of the window.
    "app/core": LOWER,
    "app": LOWER + ["views", "app/core", "sim"],
    "tools": LOWER,
    # A fuzzing build has no toolkit: neither the window nor the drawing widgets.
    "fuzz": LOWER + ["views", "app/core", "tools", "sim"],
    "bench": LOWER + ["views", "app/core", "app", "tools", "sim"],
}
# tests/<folder> may include what <folder> may, <folder> itself, the simulated receiver
# and the shared test support under tests/.
TEST_EXTRAS = ["sim", "tests"]
# The helpers the suites share may include the toolkit-free libraries.
TEST_SUPPORT = "tests/support"

SKIPPED_TOP = ("out",)
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = (".cpp", ".h")


def unit_of(path, units):
    """The longest unit that `path` ("app/core/x.h") lies in, or None."""
    best = None
    for unit in units:
        if path == unit or path.startswith(unit + "/"):
            if best is None or len(unit) > len(best):
                best = unit
    return best


def rule_for(path):
    """(the unit whose row applies, the units it may include) for a source file."""
    if path.startswith(TEST_SUPPORT + "/"):
        return TEST_SUPPORT, set(LOWER) | {"tests"}
    if path.startswith("tests/"):
        inner = unit_of(path[len("tests/"):], ALLOWED)
        if inner is None:
            return None, None
        return "tests/" + inner, set(ALLOWED[inner]) | {inner} | set(TEST_EXTRAS)
    unit = unit_of(path, ALLOWED)
    if unit is None:
        return None, None
    return unit, set(ALLOWED[unit]) | {unit}


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top.startswith("build") or top in SKIPPED_TOP:
            continue
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def check(root):
    known = set(ALLOWED) | {"tests"}
    faults = []
    unplaced = set()
    for path, full in source_files(root):
        unit, allowed = rule_for(path)
        if unit is None:
            unplaced.add(path.split("/")[0] if not path.startswith("tests/")
                         else "/".join(path.split("/")[:2]))
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if target.startswith("../") or "/../" in target:
                    faults.append(f'{path}:{number}: includes "{target}", which climbs out of '
                                  f'its folder; name the folder instead')
                    continue
                if target.split("/")[0] not in known or "/" not in target:
                    continue  # a header beside the file, the system's or a library's
                included = unit_of(target, known)
                if included is None or included in allowed:
                    continue
                if included == "tests" and unit.startswith("tests/"):
                    continue
                faults.append(f'{path}:{number}: includes "{target}" from {included}/, '
                              f'which {unit}/ must not include')
    for folder in sorted(unplaced):
        faults.append(f"{folder}/: has sources but no row in the layering table of "
                      f"scripts/check_layering.py")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layering: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("layering: every folder includes only from the folders below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
