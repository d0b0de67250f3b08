"""Checks the order of a save's system calls in an strace -f -y log.

Usage: save_steps.py replace|in_place TRACE TARGET
"""
import re
import sys

mode, trace_path, target = sys.argv[1:4]
folder = target.rsplit("/", 1)[0]
# "PID name(args) = result", with -y's <path> after each descriptor.
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
calls = []
for line in open(trace_path, encoding="utf-8", errors="replace"):
    m = CALL.match(line)
    if m:
        calls.append((m.group(1), m.group(2), int(m.group(3))))


def fd_path(args):
    m = re.match(r"(\d+)<([^>]*)>", args)
    return (int(m.group(1)), m.group(2)) if m else (None, None)


def first(pred, start=0):
    for i in range(start, len(calls)):
        if pred(*calls[i]):
            return i
    return None


def indexes(pred):
    return [i for i, c in enumerate(calls) if pred(*c)]


problems = []


def need(what, ok):
    if not ok:
        problems.append(what)


def on(path, *names):
    return lambda name, args, res: name in names and fd_path(args)[1] == path


if mode == "replace":
    temp_open = first(lambda n, a, r: n == "openat" and "/.nodeapp-save-" in a and "O_EXCL" in a and r >= 0)
    need("the temporary file is made with O_EXCL", temp_open is not None)
    if temp_open is not None:
        temp = re.search(r'"([^"]*\.nodeapp-save-[^"]*)"', calls[temp_open][1]).group(1)
        if not temp.startswith("/"):
            temp = folder + "/" + temp
        lock = first(lambda n, a, r: n == "flock" and fd_path(a)[1] == temp and "LOCK_EX" in a and r == 0)
        writes = indexes(on(temp, "write"))
        syncs = indexes(on(temp, "fsync", "fdatasync"))
        rename = first(lambda n, a, r: n.startswith("rename") and temp.rsplit("/", 1)[1] in a and r == 0)
        need("the temporary file is written", writes)
        need("it is locked before it is written", lock is not None and writes and lock < writes[0])
        need("it is renamed", rename is not None)
        need("it is synced after its last write and before the rename",
             rename is not None and writes and any(writes[-1] < s < rename for s in syncs))
        dir_sync = first(on(folder, "fsync", "fdatasync"), rename + 1 if rename is not None else len(calls))
        need("the folder is synced after the rename", dir_sync is not None)
else:
    opened = first(lambda n, a, r: n == "openat" and a.split(", ")[1] == f'"{target}"' and "O_WRONLY" in a
                   and "O_CREAT" not in a and r >= 0)
    need("the old file itself is opened for writing", opened is not None)
    room = indexes(on(target, "fallocate"))
    writes = indexes(on(target, "write"))
    syncs = indexes(on(target, "fsync", "fdatasync"))
    need("the old file is written", writes)
    need("room is made before the first write", room and writes and room[0] < writes[0])
    need("it is synced after its last write", writes and any(s > writes[-1] for s in syncs))
    need("no temporary file is left to rename", not indexes(lambda n, a, r: n.startswith("rename") and r == 0))

for p in problems:
    print("save_steps:", mode + ":", "not so:", p, file=sys.stderr)
if problems:
    print("--- calls ---", file=sys.stderr)
    for c in calls:
        if c[0] != "write" or folder in c[1]:
            print(*c, file=sys.stderr)
sys.exit(1 if problems else 0)
