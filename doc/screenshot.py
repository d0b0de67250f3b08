#!/usr/bin/env python3
"""Makes doc/screenshot.png from a real run: starts the program in an 80 x 25 tmux session,
passes the notices, types into the first fields, captures the screen with its colours and
draws the cells in the CGA palette.

    python3 doc/screenshot.py build/nodeapp doc/screenshot.png

Needs tmux, python3-pil and fonts-dejavu-core.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
CELL_W, CELL_H = 8, 16
# ANSI colour numbers 0-15 in the CGA palette.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def tmux(sock, *args, check=True):
    return subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", *args], check=check,
                          capture_output=True, text=True).stdout


def wait_for(sock, text, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if text in tmux(sock, "capture-pane", "-p", "-t", "t"):
            return
        time.sleep(0.05)
    sys.exit(f"screenshot: timed out waiting for {text!r}")


def capture(binary):
    sock = f"nodeapp-shot-{os.getpid()}"
    with tempfile.TemporaryDirectory() as work:
        tmux(sock, "new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "-c", work,
             f"env -u COLORTERM -u NO_COLOR LANG=C.UTF-8 {binary}")
        try:
            tmux(sock, "set", "-g", "escape-time", "0")
            tmux(sock, "set", "-g", "status", "off")
            for answer in ("c", "C"):
                wait_for(sock, "(C)ontinue")
                time.sleep(0.2)
                tmux(sock, "send-keys", "-t", "t", answer)
                time.sleep(0.3)
            wait_for(sock, "Tarvex Node Application Form")
            for text in ("John Smith", "42", "123160", "12223331993"):
                tmux(sock, "send-keys", "-t", "t", "-l", text)
                tmux(sock, "send-keys", "-t", "t", "Enter")
            time.sleep(0.5)
            return tmux(sock, "capture-pane", "-p", "-e", "-N", "-t", "t")
        finally:
            tmux(sock, "kill-server", check=False)


def cells(ansi):
    """The screen as rows of (character, foreground, background) from SGR-coloured text."""
    rows = []
    fg, bg, bold, reverse = 7, 0, False, False

    def sgr(params):
        nonlocal fg, bg, bold, reverse
        nums = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(nums):
            n = nums[i]
            if n == 0:
                fg, bg, bold, reverse = 7, 0, False, False
            elif n == 1:
                bold = True
            elif n == 22:
                bold = False
            elif n == 7:
                reverse = True
            elif n == 27:
                reverse = False
            elif 30 <= n <= 37:
                fg = n - 30
            elif 90 <= n <= 97:
                fg = n - 90 + 8
            elif 40 <= n <= 47:
                bg = n - 40
            elif 100 <= n <= 107:
                bg = n - 100 + 8
            elif n == 39:
                fg = 7
            elif n == 49:
                bg = 0
            elif n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
                colour = nums[i + 2] if nums[i + 2] < 16 else 7
                if n == 38:
                    fg = colour
                else:
                    bg = colour
                i += 2
            i += 1

    for line in ansi.split("\n")[:25]:
        row = []
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                sgr(part[2:-1])
                continue
            for ch in part:
                f = fg + 8 if bold and fg < 8 else fg
                row.append((ch, bg, f) if reverse else (ch, f, bg))
        rows.append(row)
    return rows


def render(rows, path):
    font = ImageFont.truetype(FONT, 13)
    image = Image.new("RGB", (80 * CELL_W, 25 * CELL_H), PALETTE[0])
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(rows):
        for x, (ch, fg, bg) in enumerate(row[:80]):
            box = (x * CELL_W, y * CELL_H, (x + 1) * CELL_W - 1, (y + 1) * CELL_H - 1)
            draw.rectangle(box, fill=PALETTE[bg])
            if ch != " ":
                draw.text((x * CELL_W, y * CELL_H + 1), ch, font=font, fill=PALETTE[fg])
    # Few colours: a palette image keeps the file small.
    image.quantize(colors=32).save(path, optimize=True)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: screenshot.py path/to/nodeapp out.png")
    render(cells(capture(os.path.abspath(sys.argv[1]))), sys.argv[2])


if __name__ == "__main__":
    main()
