#!/usr/bin/env python3
"""Sums the static RAM and the code of the firmware core's object files and lists its largest RAM
objects. Usage: footprint_report.py LABEL OBJECT-DIR [LIMIT-BYTES]

Static RAM is every allocated, writable section: .data, .bss and, in a position-independent build,
.data.rel.ro and .data.rel.local, which hold tables of pointers that the loader must fix up and so
cannot stay in flash. Code is the executable sections; read-only data (.rodata, strings) is flash
too and shown apart, as is the unwind table (.eh_frame), which a device build leaves out. Sections of
a COMDAT group (the statics of inline functions) are counted once, as the linker keeps one copy.
Exits 1 when RAM is above LIMIT-BYTES."""
import os
import re
import subprocess
import sys


def sections(obj):
    out = subprocess.run(["readelf", "-SW", obj], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+([0-9a-f]+)\s+\S+\s+([A-Za-z]*)\s+\d", line)
        if m:
            yield m.group(1), m.group(2), int(m.group(3), 16), m.group(4)


def symbols(obj):
    out = subprocess.run(["objdump", "-t", "-C", obj], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = re.match(r"[0-9a-f]+ (.{7}) (\S+)\s+([0-9a-f]+) (.*)$", line)
        if m and "O" in m.group(1):
            yield m.group(2), int(m.group(3), 16), m.group(4).strip()


def main():
    label, root = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else None
    objs = sorted(os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs if f.endswith(".o"))
    if not objs:
        sys.exit(f"no object files under {root}")
    totals = {"data": 0, "bss": 0, "relro": 0, "text": 0, "rodata": 0, "eh_frame": 0}
    ram_sections = {}
    seen_groups = set()
    big = []
    for obj in objs:
        ram_here = set()
        for name, kind, size, flags in sections(obj):
            if "A" not in flags:
                continue
            if "G" in flags:
                if name in seen_groups:
                    continue
                seen_groups.add(name)
            if "W" in flags:
                ram_here.add(name)
                if kind == "NOBITS":
                    totals["bss"] += size
                elif name.startswith(".data.rel"):
                    totals["relro"] += size
                else:
                    totals["data"] += size
            elif "X" in flags:
                totals["text"] += size
            elif name == ".eh_frame":
                totals["eh_frame"] += size
            else:
                totals["rodata"] += size
        rel = os.path.relpath(obj, root).replace(".cpp.o", ".cpp")
        rel = re.sub(r"^.*?/src/", "src/", rel)
        for sec, size, name in symbols(obj):
            if sec in ram_here and size:
                big.append((size, sec, name, rel))
    ram = totals["data"] + totals["bss"] + totals["relro"]
    print(f"== {label}")
    print(f"static RAM {ram} bytes ({ram / 1024:.1f} KiB): .data {totals['data']}, .bss {totals['bss']}, "
          f".data.rel* {totals['relro']}")
    print(f"code {totals['text']} bytes ({totals['text'] / 1024:.1f} KiB), read-only data {totals['rodata']}, "
          f"unwind tables {totals['eh_frame']} (not counted)")
    print("largest RAM objects:")
    seen = set()
    shown = 0
    for size, sec, name, rel in sorted(big, reverse=True):
        if (name, sec) in seen:
            continue
        seen.add((name, sec))
        print(f"  {size:6d}  {sec:20s} {name}  ({rel})")
        shown += 1
        if shown == int(os.environ.get("FOOTPRINT_TOP", "20")):
            break
    if limit is not None and ram > limit:
        print(f"{label}: static RAM {ram} is above the goal of {limit} bytes", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
