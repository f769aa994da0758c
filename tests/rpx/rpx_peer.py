#!/usr/bin/env python3
"""An RPX client with its own WebSocket framing, so it can also send what a good client never does.

Usage: rpx_peer.py PORT MODE [ARGS]
  burst                      prints the texts of the initial burst and leaves
  stream SECONDS TONE RATE   reads IQ frames for SECONDS and checks headers and the tone's phase
  stall SECONDS              stops reading for SECONDS or until a line on standard input, then
                             reads for 2 s
  bad KIND                   sends a bad entry list or a broken message and reports the close code
  replay FILE                sends each line of FILE as one text frame ("#expect TEXT" lines wait
                             for that text) and prints every text received, up to a final query
  slow RATE SECONDS [noping] reads at most RATE bytes a second through a small receive buffer, as
                             over a thin link; every half second it asks "dds:0;" and notes the
                             bytes read until the answer came; it counts the frames and the
                             transmit requests among them. After SECONDS (and the last answer) it
                             prints them and reads on until standard input ends. Every other line on standard input
                             is sent as one text frame. With noping, pings are not answered.

After the handshake the peer prints {"port": <its local port>} and, except for burst, bad and
replay, waits for a line on standard input before it goes on. Results are one JSON line.
"""
import base64
import hashlib
import json
import math
import os
import select
import socket
import struct
import sys
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
SENTINEL = "rx_smeter:0,0;"
# The last text of the initial burst with one transceiver.
BURST_END = "ctcss_level:0,"


def say(obj):
    print(json.dumps(obj), flush=True)


class Peer:
    def __init__(self, port, rcvbuf=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if rcvbuf:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        self.sock.settimeout(20)
        self.sock.connect(("127.0.0.1", port))
        self.buf = bytearray()
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        while b"\r\n\r\n" not in self.buf:
            self.fill()
        head, _, rest = bytes(self.buf).partition(b"\r\n\r\n")
        self.buf = bytearray(rest)
        accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
        if b" 101 " not in head.split(b"\r\n")[0] or accept.encode() not in head:
            raise RuntimeError("handshake refused: " + head.decode(errors="replace"))
        self.close_code = None

    def fill(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise EOFError
        self.buf += chunk

    def take(self, n):
        while len(self.buf) < n:
            self.fill()
        out = bytes(self.buf[:n])
        del self.buf[:n]
        return out

    def send_frame(self, opcode, payload, fin=True, rsv=0):
        b0 = (0x80 if fin else 0) | (rsv << 4) | opcode
        n = len(payload)
        if n < 126:
            head = struct.pack("!BB", b0, 0x80 | n)
        elif n < 65536:
            head = struct.pack("!BBH", b0, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", b0, 0x80 | 127, n)
        mask = os.urandom(4)
        body = bytes(b ^ mask[i & 3] for i, b in enumerate(payload)) if n < 4096 else self.masked(payload, mask)
        self.sock.sendall(head + mask + body)

    @staticmethod
    def masked(payload, mask):
        m = int.from_bytes(mask * ((len(payload) + 3) // 4), "big") >> (8 * ((4 - len(payload) % 4) % 4))
        return (int.from_bytes(payload, "big") ^ m).to_bytes(len(payload), "big")

    def text(self, text):
        self.send_frame(1, text.encode())

    def message(self):
        """The next message as (opcode, payload); a close frame sets close_code and answers it."""
        parts, first = [], None
        while True:
            b0, b1 = self.take(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack("!H", self.take(2))[0]
            elif n == 127:
                n = struct.unpack("!Q", self.take(8))[0]
            payload = self.take(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                self.close_code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1005
                try:
                    self.send_frame(8, payload[:2])
                except OSError:
                    pass
                return 8, payload
            if opcode in (9, 10):
                if opcode == 9:
                    self.send_frame(10, payload)
                continue
            if opcode != 0:
                first = opcode
            parts.append(payload)
            if b0 & 0x80:
                return first, b"".join(parts)

    def close(self):
        try:
            self.send_frame(8, struct.pack("!H", 1000))
            end = time.monotonic() + 2
            while time.monotonic() < end:
                if self.message()[0] == 8:
                    break
        except (OSError, EOFError):
            pass
        self.sock.close()

    def until_burst_end(self):
        return self.until_text("app_focus:") + self.until_text(BURST_END)

    def until_text(self, prefix):
        texts = []
        while True:
            op, payload = self.message()
            if op == 8:
                return texts
            if op == 1:
                texts.append(payload.decode())
                if payload.decode().startswith(prefix):
                    return texts


def burst(port):
    p = Peer(port)
    say({"port": p.sock.getsockname()[1]})
    say({"texts": p.until_burst_end()})
    p.close()


def stream(port, seconds, tone, rate):
    p = Peer(port)
    p.until_burst_end()
    say({"port": p.sock.getsockname()[1]})
    sys.stdin.readline()
    w = 2 * math.pi * tone / rate
    frames = pairs = 0
    errors, texts = [], []
    last = None
    start = time.monotonic()
    first_at = None
    while time.monotonic() - start < seconds:
        op, data = p.message()
        if op == 8:
            errors.append(f"closed {p.close_code}")
            break
        if op == 1:
            texts.append(data.decode())
            continue
        if first_at is None:
            first_at = time.monotonic()
        words = struct.unpack_from("<16I", data)
        if (words[1], words[2], words[5], words[6], len(data)) != (rate, 3, 4096, 0, 16448) or any(words[7:]):
            errors.append(f"header {words[:8]} size {len(data)}")
            continue
        values = struct.unpack_from("<4096f", data, 64)
        for i in range(0, 2048, 16):
            cur = (values[2 * i], values[2 * i + 1])
            if last is not None:
                prev, distance = last
                turn = w * distance
                er = prev[0] * math.cos(turn) - prev[1] * math.sin(turn)
                ei = prev[0] * math.sin(turn) + prev[1] * math.cos(turn)
                if abs(er - cur[0]) > 1e-3 or abs(ei - cur[1]) > 1e-3:
                    if len(errors) < 10:
                        errors.append(f"phase at pair {pairs + i}")
            last = (cur, 16)  # pair 2032 of a frame is 16 pairs before the next frame's first
        frames += 1
        pairs += 2048
    elapsed = time.monotonic() - (first_at or start)
    p.close()
    say({"frames": frames, "pairs": pairs, "seconds": elapsed, "errors": errors, "texts": texts})


def stall(port, seconds):
    p = Peer(port, rcvbuf=16384)
    p.until_burst_end()
    say({"port": p.sock.getsockname()[1]})
    sys.stdin.readline()
    # A client that stops reading: the point of this mode. A line on standard input ends it early.
    if select.select([sys.stdin], [], [], seconds)[0]:
        sys.stdin.readline()
    say({"resumed": True})
    frames, texts = 0, []
    end = time.monotonic() + 2
    while time.monotonic() < end:
        op, data = p.message()
        if op == 8:
            break
        if op == 1:
            texts.append(data.decode())
        else:
            frames += 1
    closed_by_server = p.close_code
    p.close()
    say({"frames": frames, "texts": texts, "close": closed_by_server})


def bad(port, kind):
    p = Peer(port)
    p.until_burst_end()
    say({"port": p.sock.getsockname()[1]})
    if kind == "entries":
        p.text("vfo:abc;;;:;rx_smeter:x,y;start:1;" + "\x7f;" + "rx_smeter:0,0,0,0;" + SENTINEL)
    elif kind == "badutf8":
        p.send_frame(1, b"start;\xff\xfe;")
    elif kind == "reserved":
        p.send_frame(1, SENTINEL.encode(), rsv=4)
    elif kind == "bigtext":
        p.text("x" * (100 * 1024))
    elif kind == "bigbinary":
        # The header announces 2 MiB; the body follows while the server has not answered.
        n = 2 * 1024 * 1024
        p.sock.sendall(struct.pack("!BBQ", 0x82, 0x80 | 127, n) + bytes(4))
        for _ in range(0, n, 65536):
            if select.select([p.sock], [], [], 0)[0]:
                break
            try:
                p.sock.sendall(bytes(65536))
            except OSError:
                break
    elif kind == "badopcode":
        p.send_frame(3, b"abc")
    texts = []
    try:
        while True:
            op, data = p.message()
            if op == 8:
                break
            if op == 1:
                texts.append(data.decode())
                if kind == "entries" and data.decode().startswith("rx_smeter:0,0,"):
                    break
    except (EOFError, OSError):
        pass
    if kind == "entries":
        p.close()
    say({"close": p.close_code, "texts": texts})


def replay(port, path):
    p = Peer(port)
    p.until_burst_end()
    say({"port": p.sock.getsockname()[1]})
    texts = []
    expected = {}

    def expect(text):
        # The n-th "#expect" of a text waits for its n-th arrival.
        expected[text] = expected.get(text, 0) + 1
        while texts.count(text) < expected[text]:
            op, data = p.message()
            if op == 8:
                raise EOFError("closed while waiting for " + text)
            if op == 1:
                texts.append(data.decode())

    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("#expect "):
                expect(line[len("#expect "):])
            elif line:
                p.text(line)
    p.text(SENTINEL)
    texts += p.until_text("rx_smeter:0,0,")
    p.close()
    say({"texts": [t for t in texts if not t.startswith("rx_smeter:0,0,")]})


def slow(port, rate, seconds, answer_pings):
    p = Peer(port, rcvbuf=65536)
    p.until_burst_end()
    say({"port": p.sock.getsockname()[1]})
    p.sock.setblocking(False)
    buf = p.buf
    total = frames = pings = requests = 0
    answers, waits, asked_at, close = [], [], None, None
    started = reported = False
    start = last_ask = budget_at = time.monotonic()
    budget, chunk_size = 0.0, max(1, min(16384, int(rate / 100)))

    def result():
        return {"answers": answers, "answer_ms": waits, "unanswered": asked_at is not None, "frames": frames,
                "requests": requests, "pings": pings, "close": close}

    while close is None:
        now = time.monotonic()
        budget = min(budget + rate * (now - budget_at), rate / 10)
        budget_at = now
        # The socket is read only with a chunk's worth of budget: until then only standard input.
        sources = [sys.stdin] + ([p.sock] if budget >= chunk_size else [])
        timeout = 0.01 if budget >= chunk_size else max(0.001, (chunk_size - budget) / rate)
        readable = select.select(sources, [], [], timeout)[0]
        if sys.stdin in readable:
            line = sys.stdin.readline()
            if not line:
                break
            if line.strip() == "go":
                started, start = True, time.monotonic()
            elif line.strip():
                p.text(line.strip())
        if p.sock in readable:
            try:
                chunk = p.sock.recv(int(min(budget, 65536)))
                if not chunk:
                    close = 1006
            except BlockingIOError:
                chunk = b""
            except OSError:
                close = 1006
                chunk = b""
            budget -= len(chunk)
            total += len(chunk)
            buf += chunk
        while len(buf) >= 2:
            n, off = buf[1] & 0x7F, 2
            if n == 126:
                if len(buf) < 4:
                    break
                n, off = struct.unpack_from("!H", buf, 2)[0], 4
            elif n == 127:
                if len(buf) < 10:
                    break
                n, off = struct.unpack_from("!Q", buf, 2)[0], 10
            if len(buf) < off + n:
                break
            op, payload = buf[0] & 0x0F, bytes(buf[off:off + n])
            del buf[:off + n]
            if op == 2:
                frames += 1
                if len(payload) >= 28 and struct.unpack_from("<I", payload, 24)[0] == 3:
                    requests += 1
            elif op == 1 and asked_at is not None and payload.startswith(b"dds:0,"):
                answers.append(total - asked_at)
                waits.append(round((time.monotonic() - asked_time) * 1000))
                asked_at = None
            elif op == 9:
                pings += 1
                if answer_pings:
                    p.send_frame(10, payload)
            elif op == 8:
                close = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1005
        now = time.monotonic()
        if started and not reported and asked_at is None and now - last_ask >= 0.5 and now - start < seconds:
            p.text("dds:0;")
            asked_at, asked_time, last_ask = total, now, now
        # The report waits for the last query's answer, ten seconds at most.
        if started and not reported and now - start >= seconds and (asked_at is None or now - start >= seconds + 10):
            reported = True
            say(result())
    if not reported:
        say(result())


def main():
    port, mode, args = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    if mode == "burst":
        burst(port)
    elif mode == "stream":
        stream(port, float(args[0]), float(args[1]), int(args[2]))
    elif mode == "slow":
        slow(port, float(args[0]), float(args[1]), not (len(args) > 2 and args[2] == "noping"))
    elif mode == "stall":
        stall(port, float(args[0]))
    elif mode == "bad":
        bad(port, args[0])
    elif mode == "replay":
        replay(port, args[0])
    else:
        raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main()
