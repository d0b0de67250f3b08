#!/usr/bin/env python3
"""Runs nodeapp --print, --json, --csv and --check on application files and reads the JSON and
the CSV back with Python's own parsers.

Usage: reports.py NODEAPP DIR [SAVED.APP...]   (each SAVED.APP a file the form saved in DIR,
with the values it must hold in DIR/SAVED.APP.values, one per line)
"""
import csv
import io
import json
import os
import random
import subprocess
import sys

KEYS = ["name", "age", "birth_date", "voice_phone_number", "address_1", "address_2", "bbs_name",
        "bbs_phone_number", "current_bbs_software", "mailer", "crash_mail_support",
        "modem_brand", "max_baud_rate", "mnp_support", "hours_of_operation",
        "system_has_been_running", "number_of_users", "applying_to_be_a_hub",
        "hub_tarvex_address", "other_network_address"]

BIN, DIR = os.path.abspath(sys.argv[1]), sys.argv[2]
SAVED = sys.argv[3:]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def app_bytes(values):
    """The 39 CR LF lines of a file holding these 20 values (bytes)."""
    out = b""
    for k, v in enumerate(values, 1):
        if k != 6:
            out += b"HEADER %d\r\n" % k
        out += v + b"\r\n"
    return out


def write(name, values):
    with open(os.path.join(DIR, name), "wb") as f:
        f.write(app_bytes(values))


def run(*args, env=None):
    e = dict(os.environ)
    e.update(env or {})
    p = subprocess.run([BIN, *args], cwd=DIR, capture_output=True, env=e)
    return p.returncode, p.stdout, p.stderr


def data(values):
    """What JSON and CSV must carry: each byte as its code page 437 character, controls kept."""
    return [v.decode("cp437") for v in values]


files = {}  # name -> 20 values (bytes)

files["ODD.APP"] = [b"Jos\x82 M\x81ller", b"4\x07", b"", b"", b"\xc9\xcd\xbb", b"a\nb\n\rc",
                    b"X\tY", b"", b"", b"\x7f", b"", b"A\\B", b"", b"", b"", b"", b"", b"",
                    b"", b"\xe0\xe1\xff"]
files["QUOTE.APP"] = [b'Smith, "Bo"', b"", b"12/DD/YY", b" -   -   -", b"  12 Main St.", b",",
                      b'a"b', b"", b"x  ", b'""', b"", b"", b"", b"", b"", b"", b"", b"", b"",
                      b"'single', \"double\""]
# Random values: every byte but NUL, CR and Ctrl Z (which the reader takes as line or file
# ends), and no LF at a value's end (a CR after a LF is data).
rng = random.Random(20261223)
alphabet = [b for b in range(1, 256) if b not in (0, 13, 26)]
for n in range(12):
    values = []
    for k in range(20):
        v = bytes(rng.choice(alphabet) for _ in range(rng.randint(0, 40)))
        while v.endswith(b"\n"):
            v = v[:-1]
        values.append(v)
    files["R%02d.APP" % n] = values
for name, values in files.items():
    write(name, values)
for name in SAVED:
    with open(os.path.join(DIR, name + ".values"), "rb") as f:
        files[name] = f.read().split(b"\n")[:20]
with open(os.path.join(DIR, "SHORT.APP"), "wb") as f:
    f.write(app_bytes(files["QUOTE.APP"])[:100])

names = list(files)

# JSON: one array, an object per file in the order given, keys in field order.
status, out, err = run("--json", *names)
check(status == 0 and err == b"", "--json status %d, stderr %r" % (status, err))
try:
    parsed = json.loads(out.decode("utf-8"))
except (UnicodeDecodeError, ValueError) as e:
    parsed = []
    failures.append("--json output does not parse: %s" % e)
check(len(parsed) == len(names), "--json gave %d objects for %d files" % (len(parsed), len(names)))
for obj, name in zip(parsed, names):
    check(list(obj) == ["file"] + KEYS, "%s: JSON keys %s" % (name, list(obj)))
    check(obj.get("file") == name, "%s: JSON file %r" % (name, obj.get("file")))
    got = [obj.get(k) for k in KEYS]
    check(got == data(files[name]), "%s: JSON values %r, not %r" % (name, got, data(files[name])))

# CSV: RFC 4180 with CR LF; the csv module gives back every value.
status, out, err = run("--csv", *names)
check(status == 0 and err == b"", "--csv status %d, stderr %r" % (status, err))
check(out.endswith(b"\r\n"), "--csv does not end in CR LF")
rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline=""), strict=True))
check(rows[0] == ["file"] + KEYS, "CSV header %r" % rows[0])
check(len(rows) == len(names) + 1, "CSV has %d rows for %d files" % (len(rows) - 1, len(names)))
for row, name in zip(rows[1:], names):
    check(row == [name] + data(files[name]), "%s: CSV row %r" % (name, row))

# --print: one line per field, no control byte but the line ends, a blank line between files.
status, out, err = run("--print", *names, env={"LC_ALL": "C.UTF-8"})
check(status == 0, "--print status %d" % status)
text = out.decode("utf-8")
blocks = text.split("\n\n")
check(len(blocks) == len(names), "--print gave %d blocks for %d files" % (len(blocks), len(names)))
check(all(c == "\n" or ord(c) >= 32 and ord(c) != 127 for c in text), "--print sent a control")
for block in blocks:
    check(len(block.rstrip("\n").split("\n")) == 20, "--print block of not 20 lines")
odd = blocks[0].split("\n")
check(odd[0] == "Your Name: Jos\u00e9 M\u00fcller", "ODD name printed as %r" % odd[0])
check(odd[5] == "Address: a\u25d9b\u25d9\u266ac", "ODD address 2 printed as %r" % odd[5])
status, out, err = run("--print", "ODD.APP", env={"LC_ALL": "C"})
check(all(b < 128 for b in out), "--print in the C locale sent non-ASCII bytes")
check(out.split(b"\n")[0] == b"Your Name: Jose Muller", "ASCII name %r" % out.split(b"\n")[0])

# Exit statuses with good and bad files, and the message for a short one.
cases = [
    (["--print", "QUOTE.APP", "SHORT.APP", "ODD.APP"], 1,
     b"nodeapp: SHORT.APP: Input past end of file\n"),
    (["--json", "SHORT.APP"], 1, b"nodeapp: SHORT.APP: Input past end of file\n"),
    (["--csv", "NONE.APP", "QUOTE.APP"], 1, b"nodeapp: NONE.APP: File not found\n"),
    (["--check", "QUOTE.APP"], 0, b""),
    (["--check", "QUOTE.APP", "ODD.APP"], 1, b""),
    (["--check", "SHORT.APP"], 1, b"nodeapp: SHORT.APP: Input past end of file\n"),
]
for name in SAVED:
    cases.append((["--check", name], 0, b""))
for args, want_status, want_err in cases:
    status, out, err = run(*args)
    check(status == want_status, "%s: status %d, not %d" % (args, status, want_status))
    check(err == want_err, "%s: stderr %r" % (args, err))
status, out, err = run("--print", "QUOTE.APP", "SHORT.APP", "ODD.APP")
check(out.decode("utf-8").count("\n\n") == 1, "--print with a short file between: %r" % out)
status, out, err = run("--check", "ODD.APP")
check(out.startswith(b"ODD.APP: Your Name: "), "--check line %r" % out[:40])
status, out, err = run("--json")
check(status == 2 and b"missing file operand" in err, "--json without files: %d %r" % (status, err))

for f in failures:
    print("FAIL:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
