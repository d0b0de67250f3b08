#!/usr/bin/env python3
"""Figures of the report options on many files: time, peak memory, time to the first byte of
output and file-system calls per file, beside a short Python script that reads the same files
and dumps them as JSON.

Usage: bench/reports.py path/to/nodeapp [path/to/an/older/nodeapp] [--files N] [--runs R]

Makes N application files (10,000 unless told) in a temporary folder, runs each report R times
(5 unless told) and prints the median of each figure. strace, where installed, counts the calls.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

if not os.access("/usr/bin/time", os.X_OK):
    sys.exit("reports.py needs /usr/bin/time (Debian package time)")

KEYS = ["name", "age", "birth_date", "voice_phone_number", "address_1", "address_2", "bbs_name",
        "bbs_phone_number", "current_bbs_software", "mailer", "crash_mail_support",
        "modem_brand", "max_baud_rate", "mnp_support", "hours_of_operation",
        "system_has_been_running", "number_of_users", "applying_to_be_a_hub",
        "hub_tarvex_address", "other_network_address"]

# What a short script that reads the files and dumps them does: the baseline to beat.
DUMP_SCRIPT = r'''
import json, os, sys
folder, keys = sys.argv[1], sys.argv[2:]
value_lines = (1, 3, 5, 7, 9, 10) + tuple(range(12, 39, 2))
write = sys.stdout.write
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), "rb") as f:
        lines = f.read().decode("cp437").split("\r\n")
    write(json.dumps(dict(zip(["file"] + keys, [name] + [lines[i] for i in value_lines]))))
    write("\n")
'''


def make_files(folder, count):
    rng = random.Random(20261224)
    first = ["JOHN", "MARY", "ALAN", "ROSA", "KURT", "IDA", "OLE", "BEA"]
    for n in range(count):
        values = ["%s SMITH%d" % (rng.choice(first), n), str(rng.randint(18, 80)),
                  "%02d/%02d/%02d" % (rng.randint(1, 12), rng.randint(1, 28), rng.randint(30, 99)),
                  "1-%03d-%03d-%04d" % (rng.randint(200, 999), rng.randint(200, 999), n),
                  "%d Main Street" % n, "Springfield", "Board %d" % n,
                  "1-%03d-555-%04d" % (rng.randint(200, 999), n), "Wildcat! 3.0", "FrontDoor",
                  "YES", "USRobotics", "9600", "NO", "24 hours", "02/06", str(rng.randint(1, 900)),
                  "NO", "1:%d/%d" % (rng.randint(1, 999), n), ""]
        lines = []
        for k, v in enumerate(values, 1):
            if k != 6:
                lines.append("***** HEADER %d *****" % k)
            lines.append(v)
        with open(os.path.join(folder, "A%07d.APP" % n), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def run_once(argv, cwd):
    """Wall seconds, seconds to the first byte of output, peak memory (KiB) of one run, the
    memory as /usr/bin/time reports it (the process's own, not that of the Python that started
    it)."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, cwd=cwd,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        first = p.stdout.read(1)
        first_at = time.monotonic() - start if first else float("nan")
        while p.stdout.read(1 << 16):
            pass
        p.wait()
        wall = time.monotonic() - start
        return wall, first_at, int(peak.read().split()[-1])


def measure(argv, cwd, runs):
    results = [run_once(argv, cwd) for _ in range(runs + 1)][1:]  # after one warm-up
    return tuple(statistics.median(r[i] for r in results) for i in range(3))


def calls_per_file(argv, cwd, files):
    """File-system calls per file beyond open, read and close, as strace -f -c counts them."""
    if shutil.which("strace") is None:
        return None
    with tempfile.NamedTemporaryFile("r") as log:
        subprocess.run(["strace", "-f", "-c", "-o", log.name] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counts = {}
        for line in log.read().splitlines():
            parts = line.split()
            if len(parts) >= 5 and parts[-1].isidentifier() and parts[3].isdigit():
                counts[parts[-1]] = int(parts[3])
    # Calls that touch the file system by name or by descriptor of a file.
    fs_calls = ["stat", "lstat", "fstat", "newfstatat", "statx", "access", "faccessat",
                "faccessat2", "lseek", "getdents64", "readlink", "readlinkat", "fcntl",
                "ioctl", "openat", "open", "read", "close"]
    other = sum(counts.get(c, 0) for c in fs_calls if c not in ("openat", "open", "read", "close"))
    return {"open": counts.get("openat", 0) / files, "read": counts.get("read", 0) / files,
            "close": counts.get("close", 0) / files, "others": other / files,
            "write": counts.get("write", 0) / files}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("nodeapp")
    ap.add_argument("older", nargs="?")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    binary = os.path.abspath(args.nodeapp)
    work = tempfile.mkdtemp(prefix="nodeapp-bench-")
    try:
        folder = os.path.join(work, "in")
        os.mkdir(folder)
        make_files(folder, args.files)
        names = sorted(os.listdir(folder))
        rows = [
            ("--json FOLDER", [binary, "--json", "in"]),
            ("--json *.APP", [binary, "--json"] + ["in/" + n for n in names]),
            ("--csv FOLDER", [binary, "--csv", "in"]),
            ("--print FOLDER", [binary, "--print", "in"]),
            ("--check FOLDER", [binary, "--check", "in"]),
            ("--check *.APP", [binary, "--check"] + ["in/" + n for n in names]),
            ("Python: read and dump as JSON", [sys.executable, "-c", DUMP_SCRIPT, "in"] + KEYS),
        ]
        if args.older:
            older = os.path.abspath(args.older)
            rows.append(("older build: --json *.APP", [older, "--json"] + ["in/" + n for n in names]))
            rows.append(("older build: --check *.APP", [older, "--check"] + ["in/" + n for n in names]))
        print("%d files, median of %d runs" % (args.files, args.runs))
        print("%-32s %9s %12s %10s" % ("command", "wall s", "first byte s", "peak MB"))
        for label, argv in rows:
            wall, first, peak = measure(argv, work, args.runs)
            print("%-32s %9.3f %12.3f %10.1f" % (label, wall, first, peak / 1024))
        for label, argv in rows[:2] + rows[4:6]:
            calls = calls_per_file(argv, work, args.files)
            if calls is not None:
                print("%-32s per file: %.2f open, %.2f read, %.2f close, %.2f other file-system "
                      "calls, %.2f write" % ((label,) + tuple(calls[k] for k in
                                             ("open", "read", "close", "others", "write"))))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
