#!/usr/bin/env python3
"""Instruction counts under callgrind, printed as the README's tables.

usage: instructions.py TVX MAKE_DEMO DEMO_IMAGE WORK_DIR

The same 144-file directory in every kind of image, found by each form of
its name, against the D64 found by the same form of its name (through a
long path: through the same path, since the path is printed and walked
whatever the kind); what a failure costs
against a listing of the demo disk; and names of growing length with blanks
in them, none of which exists, whose cost must grow no faster than they do.
"""
import io
import os
import re
import subprocess
import sys
import tarfile
import zipfile

tvx, make_demo, demo, work = map(os.path.abspath, sys.argv[1:5])
keys = os.path.join(work, "keys")
with open(keys, "wb") as f:
    f.write(b"x" * 64)  # one byte per Escape check: the listing runs on


# One environment whatever the machine's or the shell's: a program's
# start-up looks at every variable it is given, and the locale moves what
# other programs cost.
ENVIRONMENT = {"LC_ALL": "C", "PATH": "/usr/bin:/bin"}


def count(args, cwd=work):
    """Instructions of one run of tvx with `args`, standard input the keys."""
    with open(keys, "rb") as stdin:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
             tvx] + args, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True, check=False, env=ENVIRONMENT)
    found = re.search(r"Collected : (\d+)", run.stderr)
    if not found:
        sys.exit("callgrind counted nothing for tvx " + " ".join(args))
    return int(found.group(1))


def ratio(a, b):
    return f"{a / b:.2f}"


# Each kind in a folder of its own, so that a name without its ending finds
# that file and no other; a long path reaches the same folder through many.
kinds = ["d64", "d71", "d81", "d80", "d82", "t64", "g64", "lnx", "ark", "p00",
         "d64.gz", "zip", "tar", "tar.gz"]
long_path = os.path.join(*["a-folder-of-a-collection"] * 24)
folders = {}
for kind in kinds:
    folder = os.path.join(work, "kinds", kind.replace(".", "-"), long_path)
    os.makedirs(folder)
    folders[kind] = folder
    image = os.path.join(folder, "full." + kind)
    if kind in ("zip", "tar", "tar.gz"):
        d64 = os.path.join(work, "member.d64")
        subprocess.run([make_demo, d64, "full"], check=True)
        if kind == "zip":
            with zipfile.ZipFile(image, "w", zipfile.ZIP_DEFLATED) as z:
                z.write(d64, "full.d64")
        else:
            with tarfile.open(image, "w:gz" if kind == "tar.gz" else "w") as t:
                t.add(d64, "full.d64")
    else:
        variant = {"d64": "full", "d64.gz": "full-gz", "p00": "p00"}.get(
            kind, "full-" + kind)
        subprocess.run([make_demo, image, variant], check=True)

forms = [
    ("exact name", lambda k: ["full." + k]),
    ("no ending", lambda k: ["full"]),
    ("other case", lambda k: ["FULL." + k.upper()]),
]
def deep(kind):
    return [os.path.join(os.path.relpath(folders[kind], work), "full." + kind),
            "/C"]


# Each form against the D64 in the same form.
bases = [count(name("d64") + ["/C"], cwd=folders["d64"]) for _, name in forms]
base = bases[0]
deep_base = count(deep("d64"))
print("| kind | exact name | no ending | other case | long path |")
print("| --- | --- | --- | --- | --- |")
for kind in kinds:
    cells = []
    for (_, name), form_base in zip(forms, bases):
        cells.append(ratio(count(name(kind) + ["/C"], cwd=folders[kind]),
                           form_base))
    cells.append(ratio(count(deep(kind)), deep_base))
    print(f"| {kind.upper()} | " + " | ".join(cells) + " |")
print(f"\nThe D64 by its exact name: {base} instructions, without its "
      f"ending {bases[1]}, in the other case {bases[2]}; through the long "
      f"path of {len(deep('d64')[0])} characters: {deep_base}.\n")

# Tapes as recorded, in instructions a byte of the file: 144 programs as
# the ROM saves them, and near-leaders of 63 pulses everywhere.
print("| tape as recorded | bytes | instructions a byte |")
print("| --- | --- | --- |")
for what, variant in [("144 programs the ROM saved", "full-tap"),
                      ("near-leaders everywhere", "crafted-tap")]:
    tap = os.path.join(work, variant + ".tap")
    subprocess.run([make_demo, tap, variant], check=True)
    size = os.path.getsize(tap)
    print(f"| {what} | {size} | {count([tap, '/C']) / size:.1f} |")
print()

# Containers and folders that grow: a tar's cost a member, from tars of
# 1,000 and 2,000 small texts beside one disk; a name without its ending in
# a folder of 10,000 and of 30,000 other files.
def tar_of(members):
    path = os.path.join(work, f"texts{members}.tar")
    d64 = os.path.join(work, "member.d64")
    with tarfile.open(path, "w", format=tarfile.USTAR_FORMAT) as t:
        t.add(d64, "full.d64")
        for i in range(members):
            info = tarfile.TarInfo(f"text{i:05}.txt")
            info.size = 100
            t.addfile(info, io.BytesIO(b"x" * 100))
    return path
small, large = count([tar_of(1000), "/C"]), count([tar_of(2000), "/C"])
print(f"A tar: {(large - small) / 1000:.0f} instructions a member.")
crowded = {}
for others in (10000, 30000):
    folder = os.path.join(work, f"crowded{others}")
    os.makedirs(folder)
    for i in range(others):
        open(os.path.join(folder, f"other{i:06}.txt"), "w").close()
    subprocess.run([make_demo, os.path.join(folder, "games.d64"), "full"],
                   check=True)
    crowded[others] = count(["GAMES", "/C"], cwd=folder)
print(f"A name without its ending beside 10,000 other files: "
      f"{crowded[10000]} instructions; beside 30,000: {crowded[30000]} "
      f"({crowded[30000] / crowded[10000]:.2f} times as many).\n")

listing = count([os.path.abspath(demo), "/C"])
empty_zip = os.path.join(work, "empty.zip")
zipfile.ZipFile(empty_zip, "w").close()
texts_zip = os.path.join(work, "texts.zip")
with zipfile.ZipFile(texts_zip, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "no disk in here\n" * 100)
print("| failure | against the demo listing |")
print("| --- | --- |")
for what, args in [("a name that finds nothing", ["nothing-here"]),
                   ("an empty zip", [empty_zip]),
                   ("a zip with no disk", [texts_zip])]:
    print(f"| {what} | {ratio(count(args), listing)} |")
print(f"\nThe demo listing: {listing} instructions.\n")

print("| name length | instructions | per character beyond the first 99 |")
print("| --- | --- | --- |")
first = None
for length in (99, 399, 1599, 3999, 4095):
    name = ("a name with blanks " * 300)[:length]
    n = count([name])
    if first is None:
        first = n
        print(f"| {length} | {n} | |")
    else:
        print(f"| {length} | {n} | {(n - first) / (length - 99):.0f} |")

# A collection as one .tgz: a hundred copies of the demo disk, of which
# those in the first 16 MiB are listed, each let go before the next.
collection = os.path.join(work, "hundred.tgz")
with tarfile.open(collection, "w:gz", format=tarfile.USTAR_FORMAT) as t:
    for n in range(100):
        t.add(os.path.abspath(demo), f"disk{n:03}.d64")
many_keys = os.path.join(work, "many-keys")
with open(many_keys, "wb") as f:
    f.write(b"x" * 100000)
listing_out = os.path.join(work, "hundred.txt")
# Measured by GNU time: a child of this process would count the size of
# the Python process it was started from.
with open(many_keys, "rb") as stdin, open(listing_out, "wb") as stdout:
    peak = subprocess.run(["/usr/bin/time", "-f", "%M", tvx, collection, "/C"],
                          stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          text=True, check=False).stderr.split()[-1]
with open(listing_out, "rb") as f:
    listed = f.read().count(b"Disk image ")
print(f"\nA .tgz of 100 demo disks: {listed} listed, peak resident size "
      f"{peak} KB.")
