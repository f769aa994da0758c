#!/usr/bin/env python3
"""Many RPX clients in one process for the soak run: reads every frame, counts them per client.

Usage: rpx_soak_peer.py PORT CLIENTS STALLERS STALL_AT STALL_SECONDS SECONDS
Prints {"ports": [...]} once every client has its burst, waits for a line on standard input, reads
for SECONDS (the first STALLERS clients stop reading from STALL_AT for STALL_SECONDS), then prints
one JSON line with each client's IQ and audio frame rates, texts and whether it was closed.
"""
import base64
import json
import os
import selectors
import socket
import struct
import sys
import time


def handshake(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=20)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    buf = bytearray()
    while b"\r\n\r\n" not in buf:
        buf += s.recv(65536)
    head, _, rest = bytes(buf).partition(b"\r\n\r\n")
    if b" 101 " not in head:
        raise RuntimeError("refused")
    s.setblocking(False)
    return s, bytearray(rest)


class Client:
    def __init__(self, port):
        self.sock, self.buf = handshake(port)
        self.iq = self.audio = self.texts = 0
        self.closed = False
        self.burst = False

    def drain(self):
        try:
            while True:
                chunk = self.sock.recv(1 << 20)
                if not chunk:
                    self.closed = True
                    break
                self.buf += chunk
        except BlockingIOError:
            pass
        self.parse()

    def parse(self):
        b = self.buf
        while len(b) >= 2:
            n = b[1] & 0x7F
            off = 2
            if n == 126:
                if len(b) < 4:
                    return
                n = struct.unpack_from("!H", b, 2)[0]
                off = 4
            elif n == 127:
                if len(b) < 10:
                    return
                n = struct.unpack_from("!Q", b, 2)[0]
                off = 10
            if len(b) < off + n:
                return
            op = b[0] & 0x0F
            if op == 2:
                kind = struct.unpack_from("<I", b, off + 24)[0]
                if kind == 0:
                    self.iq += 1
                elif kind == 1:
                    self.audio += 1
            elif op == 1:
                self.texts += 1
                if bytes(b[off:off + 10]).startswith(b"app_focus:"):
                    self.burst = True
            elif op == 8:
                self.closed = True
            del b[:off + n]


def main():
    port, count, stallers, stall_at, stall_for, seconds = (int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]),
                                                           float(sys.argv[4]), float(sys.argv[5]),
                                                           float(sys.argv[6]))
    clients = [Client(port) for _ in range(count)]
    end = time.monotonic() + 20
    while not all(c.burst for c in clients) and time.monotonic() < end:
        for c in clients:
            c.drain()
        time.sleep(0.01)
    print(json.dumps({"ports": [c.sock.getsockname()[1] for c in clients]}), flush=True)
    sys.stdin.readline()
    for c in clients:
        c.iq = c.audio = c.texts = 0
    sel = selectors.DefaultSelector()
    for i, c in enumerate(clients):
        sel.register(c.sock, selectors.EVENT_READ, c)
    start = time.monotonic()
    stalled = False
    while True:
        now = time.monotonic() - start
        if now >= seconds:
            break
        stalling = stall_at <= now < stall_at + stall_for
        if stalling != stalled:
            stalled = stalling
            for c in clients[:stallers]:
                if stalling:
                    sel.unregister(c.sock)
                else:
                    sel.register(c.sock, selectors.EVENT_READ, c)
        for key, _ in sel.select(timeout=0.1):
            key.data.drain()
    elapsed = time.monotonic() - start
    print(json.dumps({"seconds": elapsed,
                      "clients": [{"iq_per_s": c.iq / elapsed, "audio_per_s": c.audio / elapsed,
                                   "texts": c.texts, "closed": c.closed} for c in clients]}), flush=True)
    for c in clients:
        c.sock.close()


if __name__ == "__main__":
    main()
