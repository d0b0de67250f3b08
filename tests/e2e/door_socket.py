"""The door on a telnet socket, as DOOR32.SYS comm type 2 hands it over: the program speaks
telnet itself (its opening, the client's size, CR NUL from the caller) and sends code page 437
bytes for a caller whose emulation is ANSI. A whole run to a save, then a caller who hangs up.

Usage: door_socket.py NODEAPP WORKDIR"""
import os
import signal
import socket
import subprocess
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, NAWS = 1, 3, 31
ESC = b"\x1b"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Caller:
    """The caller's client: takes the program's bytes apart into telnet commands and data."""

    def __init__(self, sock):
        self.sock = sock
        self.data = bytearray()
        self.commands = []
        self.pending = b""

    def read(self, timeout):
        self.sock.settimeout(timeout)
        try:
            chunk = self.sock.recv(65536)
        except socket.timeout:
            return True
        if not chunk:
            return False
        self.take(self.pending + chunk)
        return True

    def take(self, b):
        i = 0
        while i < len(b):
            if b[i] != IAC:
                self.data.append(b[i])
                i += 1
            elif i + 1 >= len(b):
                break
            elif b[i + 1] == IAC:
                self.data.append(IAC)
                i += 2
            elif b[i + 1] in (WILL, WONT, DO, DONT):
                if i + 2 >= len(b):
                    break
                self.commands.append((b[i + 1], b[i + 2]))
                i += 3
            else:
                self.commands.append((b[i + 1], None))
                i += 2
        self.pending = b[i:]

    def wait_for(self, text, what):
        end = time.time() + 20
        while text not in self.data:
            if time.time() > end or not self.read(0.2):
                fail("%s: never saw %r" % (what, text))

    def send(self, b):
        self.sock.sendall(b)


def door32(path, handle):
    lines = ["2", str(handle), "38400", "Vardenholm BBS", "42", "John Smith", "JOHNNY", "10", "30", "1", "3"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


def start(program, work, name):
    ours, theirs = socket.socketpair()
    drop = os.path.join(work, name)
    door32(drop, theirs.fileno())
    inc = os.path.join(work, "incoming")
    os.makedirs(inc, exist_ok=True)
    log = open(os.path.join(work, name + ".log"), "wb")
    proc = subprocess.Popen([program, "--door", drop, "--save-dir", inc], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=log, pass_fds=(theirs.fileno(),))
    theirs.close()
    return proc, Caller(ours), inc


def open_session(caller):
    caller.wait_for(b"", "the opening")
    end = time.time() + 20
    while len(caller.commands) < 3 and time.time() < end:
        caller.read(0.2)
    if caller.commands[:3] != [(WILL, ECHO), (WILL, SGA), (DO, NAWS)]:
        fail("the opening is not WILL ECHO, WILL SGA, DO NAWS: %r" % caller.commands[:3])
    # The client agrees and sends its size, 80 x 25.
    caller.send(bytes([IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))


def pass_notices(caller):
    caller.wait_for(b"ontinue", "the first notice")
    time.sleep(0.3)
    caller.send(b"c")
    caller.wait_for(b"payable", "the payment notice")
    caller.data.clear()
    caller.wait_for(b"ontinue", "the payment notice's prompt")
    time.sleep(0.3)
    caller.send(b"C")


def whole_run(program, work):
    proc, caller, inc = start(program, work, "DOOR32.SYS")
    open_session(caller)
    pass_notices(caller)
    caller.wait_for(b"quit/save", "the form")
    caller.wait_for(b"John Smith", "the caller's name in the form")
    seen = bytes(caller.data)
    # Code page 437 itself: the frame's double corner, never UTF-8 or the DEC line set.
    if b"\xc9" not in seen or b"\xe2\x95" in seen or ESC + b"(" in seen:
        fail("the form did not come as code page 437")
    # Down to the age (Enter as CR NUL, as a telnet client sends it), typed; then Ctrl F10.
    caller.send(b"\r\x0042")
    caller.wait_for(b"42", "the age typed")
    caller.send(ESC + b"[21;5~")
    caller.wait_for(b"SAVE", "the save question")
    caller.send(b"y")
    caller.wait_for(b"QUIT", "the quit question")
    caller.send(b"y")
    caller.data.clear()
    pass_notices(caller)
    caller.wait_for(b"Coding", "the credits")
    end = time.time() + 20
    while caller.read(0.5) and time.time() < end:
        pass
    if proc.wait(timeout=10) != 0:
        fail("the run ended with %r" % proc.returncode)
    folders = [d for d in os.listdir(inc) if os.path.isdir(os.path.join(inc, d))]
    if len(folders) != 1:
        fail("not one session folder: %r" % folders)
    saved = os.path.join(inc, folders[0], "JOHN9999.APP")
    with open(saved, "rb") as f:
        lines = f.read().split(b"\r\n")
    if lines[1] != b"John Smith" or lines[3] != b"42":
        fail("the saved file holds %r" % lines[:4])


def hang_up(program, work):
    proc, caller, inc = start(program, work, "HANGUP.SYS")
    before = set(os.listdir(inc))
    open_session(caller)
    caller.wait_for(b"ontinue", "the first notice")
    caller.sock.close()
    try:
        status = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the door did not end when the caller hung up")
    if status != -signal.SIGHUP:
        fail("the door ended with %r, not by the hang-up" % status)
    if set(os.listdir(inc)) != before:
        fail("the hang-up left %r" % (set(os.listdir(inc)) - before))


if __name__ == "__main__":
    whole_run(sys.argv[1], sys.argv[2])
    hang_up(sys.argv[1], sys.argv[2])
