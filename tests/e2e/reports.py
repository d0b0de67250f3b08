#!/usr/bin/env python3
"""Runs nodeapp --print, --json, --csv and --check on application files and reads the JSON and
the CSV back with Python's own parsers.

Usage: reports.py NODEAPP DIR [SAVED.APP...]   (each SAVED.APP a file the form saved in DIR,
with the values it must hold in DIR/SAVED.APP.values, one per line)
"""
import base64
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


TEMPLATES = {2: b"MM/DD/YY", 3: b" -   -   -", 7: b" -   -   -", 15: b"YY/MM"}  # by index


def answers(values):
    """The values less the untouched templates of the masked fields, which are no answer."""
    return [b"" if TEMPLATES.get(i) == v.rstrip(b" ") and v else v for i, v in enumerate(values)]


def data(values):
    """What JSON must carry: each byte as its code page 437 character, controls kept."""
    return [v.decode("cp437") for v in answers(values)]


# The glyphs a PC shows for the control codes 1 to 31 and 127 (code page 437).
GLYPHS = dict(zip(list(range(1, 32)) + [127],
                  "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b"
                  "\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f"
                  "\u2194\u25b2\u25bc\u2302"))


def csv_data(values):
    """What CSV must carry: control characters as their glyphs, and a value a spreadsheet would
    take as a formula led by an apostrophe."""
    out = []
    for v in answers(values):
        text = "".join(GLYPHS.get(b, bytes([b]).decode("cp437")) for b in v)
        out.append("'" + text if text[:1] in ("=", "+", "-", "@") else text)
    return out


files = {}  # name -> 20 values (bytes)

files["ODD.APP"] = [b"Jos\x82 M\x81ller", b"4\x07", b"", b"", b"\xc9\xcd\xbb", b"a\nb\n\rc",
                    b"X\tY", b"", b"", b"\x7f", b"", b"A\\B", b"", b"", b"", b"", b"", b"",
                    b"", b"\xe0\xe1\xff"]
files["QUOTE.APP"] = [b'Smith, "Bo"', b"", b"12/DD/YY", b" -   -   -", b"  12 Main St.", b",",
                      b'a"b', b"", b"x  ", b'""', b"", b"", b"", b"", b"", b"", b"", b"", b"",
                      b"'single', \"double\""]
files["FORMULA.APP"] = [b"=HYPERLINK(\"http://x\",\"y\")", b"", b"", b"", b"+1", b"-2", b"@SUM(A1)",
                        b"\t=1", b"", b"", b"", b"", b"", b"", b"", b"", b"", b"", b"", b" =x"]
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
    check(row == [name] + csv_data(files[name]), "%s: CSV row %r" % (name, row))
check(not any(b < 32 and b not in (10, 13) or b == 127 for b in out), "--csv wrote a control byte")
check(all(not cell[:1] in ("=", "+", "-", "@") for row in rows for cell in row),
      "a CSV cell a spreadsheet would run")

# --print: the file's name, then one line per field, no control byte but the line ends, a blank
# line between files.
status, out, err = run("--print", *names, env={"LC_ALL": "C.UTF-8"})
check(status == 0, "--print status %d" % status)
text = out.decode("utf-8")
blocks = text.split("\n\n")
check(len(blocks) == len(names), "--print gave %d blocks for %d files" % (len(blocks), len(names)))
check(all(c == "\n" or ord(c) >= 32 and ord(c) != 127 for c in text), "--print sent a control")
for block, name in zip(blocks, names):
    check(len(block.rstrip("\n").split("\n")) == 21, "--print block of not 21 lines")
    check(block.split("\n")[0] == "==> %s <==" % name, "--print heading %r" % block.split("\n")[0])
odd = blocks[0].split("\n")[1:]
check(odd[0] == "Your Name: Jos\u00e9 M\u00fcller", "ODD name printed as %r" % odd[0])
check(odd[5] == "Address: a\u25d9b\u25d9\u266ac", "ODD address 2 printed as %r" % odd[5])
status, out, err = run("--print", "ODD.APP", env={"LC_ALL": "C"})
check(all(b < 128 for b in out), "--print in the C locale sent non-ASCII bytes")
check(out.split(b"\n")[1] == b"Your Name: Jose Muller", "ASCII name %r" % out.split(b"\n")[1])

# Exit statuses with good and bad files, and the message for a short one.
cases = [
    (["--print", "QUOTE.APP", "SHORT.APP", "ODD.APP"], 1,
     b"nodeapp: SHORT.APP: Input past end of file\n"),
    (["--json", "SHORT.APP"], 1, b"nodeapp: SHORT.APP: Input past end of file\n"),
    (["--csv", "NONE.APP", "QUOTE.APP"], 1, b"nodeapp: NONE.APP: No such file or directory\n"),
    (["--check", "QUOTE.APP"], 1, b"nodeapp: 1 of 1 application needs a second look\n"),
    (["--check", "QUOTE.APP", "ODD.APP"], 1, b"nodeapp: 2 of 2 applications need a second look\n"),
    (["--check", "SHORT.APP"], 1, b"nodeapp: SHORT.APP: Input past end of file\n"
                                  b"nodeapp: 1 of 1 application needs a second look\n"),
]
# The form-written application with ordinary answers checks clean; the untouched one lacks
# every required answer.
for name in SAVED:
    clean = name != "9999.APP"
    cases.append((["--check", name], 0 if clean else 1,
                  b"nodeapp: %d of 1 application needs a second look\n" % (0 if clean else 1)))
for args, want_status, want_err in cases:
    status, out, err = run(*args)
    check(status == want_status, "%s: status %d, not %d" % (args, status, want_status))
    check(err == want_err, "%s: stderr %r" % (args, err))
status, out, err = run("--print", "QUOTE.APP", "SHORT.APP", "ODD.APP")
check(out.decode("utf-8").count("\n\n") == 1, "--print with a short file between: %r" % out)
status, out, err = run("--check", "ODD.APP")
check(out.startswith(b"ODD.APP: Your Name: "), "--check line %r" % out[:40])
# --check --json: the problems for scripts, one object each, naming file, field and rule.
status, out, err = run("--check", "--json", "QUOTE.APP", "SHORT.APP", "ODD.APP")
try:
    problems = json.loads(out.decode("utf-8"))
except (UnicodeDecodeError, ValueError) as e:
    problems = []
    failures.append("--check --json output does not parse: %s" % e)
check(status == 1, "--check --json status %d" % status)
check(all(list(p) == ["file", "field", "rule", "message"] for p in problems), "--check --json keys")
check({"file": "SHORT.APP", "field": None, "rule": "unreadable", "message": "Input past end of file"}
      in problems, "--check --json without the unreadable file")
check({"file": "QUOTE.APP", "field": "voice_phone_number", "rule": "missing",
       "message": "required answer missing"} in problems, "--check --json without QUOTE's phone")
# A name that is not UTF-8: "file" keeps what it can, and "file_bytes" the exact bytes, with
# which a script opens the file; both JSON reports give them.
odd_name = b"Jos\x82 M\xfcller.APP"
with open(os.path.join(os.fsencode(DIR), odd_name), "wb") as f:
    f.write(app_bytes(files["QUOTE.APP"]))
for args in (["--json"], ["--check", "--json"]):
    status, out, err = run(*args, odd_name)
    try:
        objs = json.loads(out.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        objs = []
        failures.append("%s on a name that is not UTF-8 does not parse: %s" % (args, e))
    check(objs and all(o.get("file") == "Jos\ufffd M\ufffdller.APP" for o in objs),
          "%s: file %r" % (args, [o.get("file") for o in objs]))
    for o in objs:
        name = base64.b64decode(o.get("file_bytes", ""), validate=True)
        check(name == odd_name and os.path.isfile(os.path.join(os.fsencode(DIR), name)),
              "%s: file_bytes %r" % (args, o.get("file_bytes")))
# The same applicant twice: one line, on the later file, naming the earlier one.
dup = list(files["QUOTE.APP"])
dup[7] = b"1-555-333-4444"
write("DUP1.APP", dup)
write("DUP2.APP", dup)
status, out, err = run("--check", "DUP1.APP", "DUP2.APP", "DUP1.APP")
check(out.count(b"[duplicate]") == 1 and
      b"DUP2.APP: the same applicant as DUP1.APP (same BBS phone) [duplicate]\n" in out,
      "--check duplicates: %r" % out)
status, out, err = run("--json")
check(status == 2 and b"missing file operand" in err, "--json without files: %d %r" % (status, err))

for f in failures:
    print("FAIL:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
