#!/usr/bin/env python3
"""A remote peer of the stream tap: names its stream in a first line, then reads frames.

Usage: stream_peer.py PORT KIND RATE TRX TONE_HZ MODE
  KIND iq or audio; RATE the output rate asked for; TONE_HZ the tone the feeder writes;
  MODE read (the whole run), stall (stops reading once settled, until a line arrives on standard
  input or a minute has passed) or leave (goes mid-run).

Each frame: a 64-byte header of 16 little-endian u32 (receiver, rate, 3, 0, 0, length in floats,
type 0 IQ or 1 audio, zeros), then `length` float32 values as pairs. Past the first 4096 pairs the
tone's phase advances by 2 pi f / rate per pair with a steady amplitude, within and across frames.
Prints one JSON line of results; exits 1 on a fault.
"""
import json
import math
import select
import socket
import struct
import sys
import time
from array import array

SETTLE = 4096
STEP = 16  # pairs between checks inside a frame


def read_exact(sock, n):
    data = bytearray()
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def main():
    port, kind, rate, trx, tone, mode = (int(sys.argv[1]), sys.argv[2], int(sys.argv[3]),
                                         int(sys.argv[4]), float(sys.argv[5]), sys.argv[6])
    w = 2.0 * math.pi * tone / rate
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    sock.sendall(f"{kind} {rate} {trx}\n".encode())

    errors = []
    pairs = 0
    frames = 0
    gaps_after_stall = 0
    stalled = False
    amplitude = None
    last = None  # last pair of the previous frame
    start = time.monotonic()

    def fault(text):
        if len(errors) < 20:
            errors.append(f"pair {pairs}: {text}")

    def check(prev, cur, distance, where):
        nonlocal gaps_after_stall
        pr, pi_ = prev
        cr, ci = cur
        # cur should be prev turned by distance * w
        er = pr * math.cos(w * distance) - pi_ * math.sin(w * distance)
        ei = pr * math.sin(w * distance) + pi_ * math.cos(w * distance)
        off = math.hypot(cr - er, ci - ei)
        size = math.hypot(cr, ci)
        bad = off > 0.01 * amplitude or abs(size - amplitude) > 0.01 * amplitude
        if bad:
            if stalled:
                gaps_after_stall += 1
            else:
                fault(f"{where}: off by {off:.5f}, amplitude {size:.5f} of {amplitude:.5f}")

    while True:
        header = read_exact(sock, 64)
        if header is None:
            break
        fields = struct.unpack("<16I", header)
        length = fields[5]
        expected = (trx, rate, 3, 0, 0, length, 0 if kind == "iq" else 1) + (0,) * 9
        if fields != expected or length % 2 or length == 0:
            fault(f"header {fields}")
            break
        payload = read_exact(sock, 4 * length)
        if payload is None:
            fault("short frame")
            break
        values = array("f")
        values.frombytes(payload)
        if sys.byteorder != "little":
            values.byteswap()
        n = length // 2
        frames += 1
        if amplitude is None and pairs + n > SETTLE:
            i = max(0, SETTLE - pairs)
            amplitude = math.hypot(values[2 * i], values[2 * i + 1])
            if amplitude < 1e-3:
                fault(f"no tone: amplitude {amplitude}")
                break
        if amplitude is not None and pairs >= SETTLE:
            first = (values[0], values[1])
            if last is not None:
                check(last, first, 1, "across frames")
            for i in list(range(STEP, n, STEP)) + [n - 1]:
                check(first, (values[2 * i], values[2 * i + 1]), i, "within a frame")
        last = (values[2 * n - 2], values[2 * n - 1])
        pairs += n
        if mode == "stall" and not stalled and amplitude is not None and pairs > 2 * SETTLE:
            if select.select([sys.stdin], [], [], 60.0)[0]:
                sys.stdin.readline()
            stalled = True
        if mode == "leave" and time.monotonic() - start > 0.6 and pairs > 2 * SETTLE:
            break
        if errors:
            break
    sock.close()
    print(json.dumps({"pairs": pairs, "frames": frames, "gapsAfterStall": gaps_after_stall,
                      "stalled": stalled, "errors": errors}))
    return 1 if errors or pairs <= SETTLE else 0


if __name__ == "__main__":
    sys.exit(main())
