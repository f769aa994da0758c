#!/usr/bin/env python3
"""A sync server for the tests, on 127.0.0.1 and a port the kernel picks.

Clients exchange 41-byte records. A state (kind 0) is forwarded to the other clients, a state
request (kind 2) is answered by a resend request (kind 1) to the other clients. A client marked
raw has its bytes forwarded to the others exactly as they arrive.

Reports on stdout, one line each:  port P | connect ID PEERPORT | recv ID HEX | disconnect ID
Commands on stdin, each answered by "ok WORD":
  inject ID HEX   write the bytes to client ID
  raw ID          forward client ID's bytes unframed
  drop            close every client connection
  stop            stop listening and close every client connection
  resume          listen again on the same port
  quit            end (so does the end of stdin)
"""
import os
import selectors
import socket
import sys

SIZE = 41
RESEND = bytes([0xE2, 0x01]) + bytes(SIZE - 2)

sel = selectors.DefaultSelector()
clients = {}  # id -> [socket, buffer, raw]
next_id = 1
listener = None
port = 0


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def listen():
    global listener, port
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    listener.setblocking(False)
    port = listener.getsockname()[1]
    sel.register(listener, selectors.EVENT_READ, "listen")


def close_client(cid):
    entry = clients.pop(cid, None)
    if entry is None:
        return
    sel.unregister(entry[0])
    entry[0].close()
    say("disconnect %d" % cid)


def send_others(cid, data):
    for other, entry in list(clients.items()):
        if other != cid:
            try:
                entry[0].sendall(data)
            except OSError:
                close_client(other)


def on_data(cid):
    entry = clients[cid]
    try:
        data = entry[0].recv(65536)
    except OSError:
        data = b""
    if not data:
        close_client(cid)
        return
    if entry[2]:
        send_others(cid, data)
        return
    entry[1] += data
    while len(entry[1]) >= SIZE:
        record, entry[1] = entry[1][:SIZE], entry[1][SIZE:]
        say("recv %d %s" % (cid, record.hex()))
        if record[1] == 0:
            send_others(cid, record)
        elif record[1] == 2:
            send_others(cid, RESEND)


def on_command(line):
    words = line.split()
    if not words:
        return True
    cmd = words[0]
    if cmd == "quit":
        return False
    if cmd == "inject":
        entry = clients.get(int(words[1]))
        if entry is not None:
            entry[0].sendall(bytes.fromhex(words[2]))
    elif cmd == "raw":
        clients[int(words[1])][2] = True
    elif cmd in ("drop", "stop"):
        for cid in list(clients):
            close_client(cid)
        if cmd == "stop" and listener is not None:
            sel.unregister(listener)
            listener.close()
    elif cmd == "resume":
        listen()
    say("ok " + cmd)
    return True


def main():
    global next_id
    listen()
    say("port %d" % port)
    sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
    pending = b""
    while True:
        for key, _ in sel.select(timeout=60):
            if key.data == "stdin":
                chunk = os.read(sys.stdin.fileno(), 65536)
                if not chunk:
                    return
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    if not on_command(line.decode()):
                        return
            elif key.data == "listen":
                conn, peer = listener.accept()
                conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                cid = next_id
                next_id += 1
                clients[cid] = [conn, b"", False]
                sel.register(conn, selectors.EVENT_READ, cid)
                say("connect %d %d" % (cid, peer[1]))
            else:
                on_data(key.data)


if __name__ == "__main__":
    main()
