#!/usr/bin/env python3
"""A thin, slow link between an RPX client and the program, for runs by hand: a TCP proxy on
loopback that carries each direction at RATE bytes a second and delivers every byte DELAY seconds
after it went onto the link. Bytes that the link cannot take yet wait in small socket buffers, as
in a router, so the sender's own socket fills up as it would over a real thin link.

Usage: thin_link_proxy.py LISTEN_PORT TARGET_PORT [--delay 2] [--rate 250000] [--host 127.0.0.1]
Prints one line per connection and, every 10 s, the bytes carried each way.
"""
import argparse
import asyncio
import socket
import time

CHUNK = 16384
BUFFER = 65536  # each socket's buffer on the proxy's side: the router's queue


def small_buffers(sock):
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, BUFFER)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, BUFFER)


class Direction:
    """One way of the link: bytes leave the sender at the link's rate and arrive 'delay' later."""

    def __init__(self, name, reader, writer, rate, delay):
        self.name, self.reader, self.writer = name, reader, writer
        self.rate, self.delay = rate, delay
        self.carried = 0
        self.on_link = asyncio.Queue()
        self.free_at = time.monotonic()
        # What may be on the link at once: a delay's worth at the rate, and a chunk.
        self.room = asyncio.Semaphore(max(1, int(rate * delay / CHUNK) + 1))

    async def take(self):
        while True:
            await self.room.acquire()
            data = await self.reader.read(CHUNK)
            if not data:
                await self.on_link.put(None)
                return
            now = time.monotonic()
            self.free_at = max(self.free_at, now) + len(data) / self.rate
            # The link is busy until free_at: the next read waits for it, so the sender is held.
            await asyncio.sleep(max(0.0, self.free_at - now))
            await self.on_link.put((self.free_at + self.delay, data))

    async def give(self):
        while True:
            item = await self.on_link.get()
            if item is None:
                self.writer.close()
                return
            arrival, data = item
            await asyncio.sleep(max(0.0, arrival - time.monotonic()))
            self.writer.write(data)
            await self.writer.drain()
            self.carried += len(data)
            self.room.release()


async def serve(args):
    links = []

    async def connection(client_reader, client_writer):
        small_buffers(client_writer.get_extra_info("socket"))
        program = socket.create_connection((args.host, args.target))
        small_buffers(program)
        program.setblocking(False)
        program_reader, program_writer = await asyncio.open_connection(sock=program, limit=CHUNK)
        peer = client_writer.get_extra_info("peername")
        print(f"link from {peer[0]}:{peer[1]}", flush=True)
        up = Direction("up", client_reader, program_writer, args.rate, args.delay)
        down = Direction("down", program_reader, client_writer, args.rate, args.delay)
        links.append((peer, up, down))
        tasks = [asyncio.create_task(c) for c in (up.take(), up.give(), down.take(), down.give())]
        await asyncio.wait(tasks, return_when=asyncio.FIRST_COMPLETED)
        for t in tasks:
            t.cancel()
        for w in (client_writer, program_writer):
            w.close()
        print(f"link from {peer[0]}:{peer[1]} closed", flush=True)

    server = await asyncio.start_server(connection, "127.0.0.1", args.listen, limit=CHUNK)
    print(f"listening on 127.0.0.1:{args.listen}, to {args.host}:{args.target}, "
          f"{args.rate:.0f} B/s and {args.delay} s each way", flush=True)
    async with server:
        while True:
            await asyncio.sleep(10)
            for peer, up, down in links:
                print(f"{peer[1]}: up {up.carried} B, down {down.carried} B", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("listen", type=int)
    parser.add_argument("target", type=int)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--delay", type=float, default=2.0)
    parser.add_argument("--rate", type=float, default=250000.0)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
