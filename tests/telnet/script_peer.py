#!/usr/bin/env python3
"""A scripted TCP peer on 127.0.0.1 for the telnet and cluster tests.

The script is a JSON list of steps read from the file named on the command line. Byte strings
are written in hex. The peer listens on a port the
kernel picks and prints it as the first line. At the end it prints one JSON line: the failures,
the bytes received on each connection and the urgent bytes read.

Steps:
  {"accept": timeout_s}          wait for the next connection
  {"send": [part, ...], "pause": s}   send the parts, pausing between them
  {"expect": bytes, "timeout": s}     the next bytes received are exactly these
  {"quiet": s}                   nothing new arrives for this long
  {"oob": bytes, "timeout": s}   the urgent byte is read with recv(1, MSG_OOB)
  {"close": true}                close the connection
  {"wait_close": timeout_s}      the client closes the connection
  {"refuse": s}                  stop listening for this long, then listen again on the port
"""
import json
import select
import socket
import sys
import time

steps = json.load(open(sys.argv[1], encoding="utf-8"))
failures = []
received = []   # one bytearray per connection
urgent = []
cursor = 0
conn = None
closed_by_client = False


def listen(port=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(8)
    return s


def pump(timeout):
    """Reads what arrives within 'timeout' seconds into the current connection's record."""
    global closed_by_client
    if conn is None or closed_by_client:
        time.sleep(max(timeout, 0))
        return
    r, _, _ = select.select([conn], [], [], max(timeout, 0))
    if not r:
        return
    try:
        data = conn.recv(65536)
    except (ConnectionResetError, OSError):
        data = b""
    if not data:
        closed_by_client = True
        return
    received[-1].extend(data)


def fail(index, text):
    failures.append("step %d: %s" % (index, text))


listener = listen()
port = listener.getsockname()[1]
print(port, flush=True)

for i, step in enumerate(steps):
    if "accept" in step:
        listener.settimeout(step["accept"])
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            fail(i, "no connection")
            break
        received.append(bytearray())
        cursor = 0
        closed_by_client = False
    elif "send" in step:
        for n, part in enumerate(step["send"]):
            if n:
                end = time.monotonic() + step.get("pause", 0.15)
                while time.monotonic() < end:
                    pump(end - time.monotonic())
            try:
                conn.sendall(bytes.fromhex(part))
            except OSError as e:
                fail(i, "send: %s" % e)
    elif "expect" in step:
        want = bytes.fromhex(step["expect"])
        end = time.monotonic() + step.get("timeout", 10)
        while len(received[-1]) - cursor < len(want) and time.monotonic() < end and not closed_by_client:
            pump(min(0.05, end - time.monotonic()))
        got = bytes(received[-1][cursor:cursor + len(want)])
        if got != want:
            fail(i, "expected %s, got %s" % (want.hex(), got.hex()))
        cursor += len(got)
    elif "quiet" in step:
        end = time.monotonic() + step["quiet"]
        while time.monotonic() < end:
            pump(end - time.monotonic())
        if len(received[-1]) > cursor:
            fail(i, "unexpected %s" % bytes(received[-1][cursor:]).hex())
            cursor = len(received[-1])
    elif "oob" in step:
        want = bytes.fromhex(step["oob"])
        end = time.monotonic() + step.get("timeout", 10)
        got = b""
        while time.monotonic() < end:
            _, _, x = select.select([], [], [conn], 0.05)
            if x:
                try:
                    got = conn.recv(1, socket.MSG_OOB)
                    break
                except OSError:
                    pass
        urgent.append(got.hex())
        if got != want:
            fail(i, "urgent byte %s, expected %s" % (got.hex(), want.hex()))
    elif "close" in step:
        conn.close()
        conn = None
    elif "wait_close" in step:
        end = time.monotonic() + step["wait_close"]
        while not closed_by_client and time.monotonic() < end:
            pump(min(0.05, end - time.monotonic()))
        if not closed_by_client:
            fail(i, "the client kept the connection")
    elif "refuse" in step:
        listener.close()
        time.sleep(step["refuse"])
        listener = listen(port)
    else:
        fail(i, "unknown step %r" % step)

print(json.dumps({"failures": failures,
                  "connections": [bytes(r).hex() for r in received],
                  "urgent": urgent}), flush=True)
