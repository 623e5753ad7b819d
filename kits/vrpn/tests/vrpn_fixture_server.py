#!/usr/bin/python3
"""A small VRPN server for tests, written from VRPN's protocol notes: it serves named devices on a
loopback port, either taking TCP connections there ("tcp") or waiting for a UDP datagram naming a
TCP port that it calls back ("udp"). After the version cookies it describes its devices (senders)
and report types, then sends the reports that commands ask for, to every client.

Commands come one a line on standard input, and from a scenario file replayed every --every ms
while a client is connected:
  analog DEV v...                    button DEV number state        buttons DEV s...
  tracker DEV sensor x y z qx qy qz qw
  velocity DEV sensor x y z qx qy qz qw dt                          (and "accel", the same)
  dial DEV number change             text DEV severity words...
  raw HEX (bytes as they are)        drop (closes every client)     sync (answers "synced")
  quit
Standard output says "ready PORT" once listening, "connected" once a client's cookie came, and
"synced"; --log records what clients sent (their cookie and descriptions)."""
import argparse
import os
import select
import socket
import struct
import sys
import time

TYPES = ["vrpn_Analog Channel", "vrpn_Button Change", "vrpn_Button States", "vrpn_Tracker Pos_Quat",
         "vrpn_Tracker Velocity", "vrpn_Tracker Acceleration", "vrpn_Dial update", "vrpn_Base text_message"]
SENDER_DESCRIPTION, TYPE_DESCRIPTION = -1, -2


def pad8(data):
    return data + b"\0" * (-len(data) % 8)


def message(sender, type_id, payload):
    now = time.time()
    header = struct.pack(">IIIii", 24 + len(payload), int(now), int(now % 1 * 1e6), sender, type_id)
    return pad8(header) + pad8(payload)


def description(name):
    raw = name.encode() + b"\0"
    return struct.pack(">I", len(raw)) + raw


class Server:
    def __init__(self, args):
        self.args = args
        self.devices = args.devices.split(",")
        self.cookie = args.cookie.encode().ljust(24, b"\0")[:24]
        self.clients = {}  # socket -> bytes received so far, None once the cookie came
        self.buffers = {}  # socket -> bytes of an unfinished message
        self.log = open(args.log, "a") if args.log else None
        self.listeners = []
        family_addresses = [(socket.AF_INET, "127.0.0.1")]
        if socket.has_ipv6:
            family_addresses.append((socket.AF_INET6, "::1"))
        port = args.port
        for family, address in family_addresses:
            kind = socket.SOCK_STREAM if args.mode == "tcp" else socket.SOCK_DGRAM
            s = socket.socket(family, kind)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind((address, port))
            except OSError:
                if family == socket.AF_INET:
                    raise
                continue
            port = s.getsockname()[1]
            if kind == socket.SOCK_STREAM:
                s.listen(4)
            self.listeners.append(s)
        self.port = port

    def record(self, line):
        if self.log:
            self.log.write(line + "\n")
            self.log.flush()

    def welcome(self, client):
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        client.sendall(self.cookie)
        self.clients[client] = b""

    def accept(self, listener):
        if self.args.mode == "tcp":
            client, _ = listener.accept()
            self.welcome(client)
            return
        data, peer = listener.recvfrom(512)
        words = data.split(b"\0")[0].decode(errors="replace").split()
        if len(words) != 2 or words[0] != peer[0]:
            self.record("refused request %r from %s" % (data, peer[0]))
            return
        self.record("request " + " ".join(words))
        client = socket.create_connection((words[0], int(words[1])), timeout=5)
        self.welcome(client)

    def receive(self, client):
        try:
            data = client.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.close(client)
            return
        pending = self.clients[client]
        if pending is not None:
            pending += data
            if len(pending) < 24:
                self.clients[client] = pending
                return
            self.record("cookie " + pending[:24].rstrip(b"\0").decode(errors="replace"))
            self.clients[client] = None
            data = pending[24:]
            self.describe(client)
            print("connected", flush=True)
        self.parse(client, data)

    def parse(self, client, data):
        buffer = self.buffers.get(client, b"") + data
        while len(buffer) >= 24:
            length, _, _, sender, type_id = struct.unpack(">IIIii", buffer[:20])
            size = 24 + (length - 24 + 7) // 8 * 8
            if len(buffer) < size:
                break
            payload = buffer[24:length]
            if type_id in (SENDER_DESCRIPTION, TYPE_DESCRIPTION):
                (n,) = struct.unpack(">I", payload[:4])
                kind = "sender" if type_id == SENDER_DESCRIPTION else "type"
                self.record("%s %d %s" % (kind, sender, payload[4:4 + n].rstrip(b"\0").decode()))
            buffer = buffer[size:]
        self.buffers[client] = buffer

    def describe(self, client):
        out = b""
        for i, name in enumerate(self.devices):
            out += message(i, SENDER_DESCRIPTION, description(name))
        for i, name in enumerate(TYPES):
            out += message(i, TYPE_DESCRIPTION, description(name))
        client.sendall(out)

    def close(self, client):
        self.clients.pop(client, None)
        self.buffers.pop(client, None)
        client.close()

    def broadcast(self, data):
        for client, pending in list(self.clients.items()):
            if pending is None:
                try:
                    client.sendall(data)
                except OSError:
                    self.close(client)

    def report(self, words):
        kind, device = words[0], self.devices.index(words[1])
        values = words[2:]
        floats = [float(v) for v in values] if kind in ("analog", "tracker", "velocity", "accel") else []
        if kind == "analog":
            payload = struct.pack(">d", len(floats)) + b"".join(struct.pack(">d", v) for v in floats)
            type_name = "vrpn_Analog Channel"
        elif kind == "button":
            payload = struct.pack(">ii", int(values[0]), int(values[1]))
            type_name = "vrpn_Button Change"
        elif kind == "buttons":
            payload = struct.pack(">i", len(values)) + b"".join(struct.pack(">i", int(v)) for v in values)
            type_name = "vrpn_Button States"
        elif kind in ("tracker", "velocity", "accel"):
            payload = struct.pack(">ii", int(floats[0]), 0) + b"".join(struct.pack(">d", v) for v in floats[1:])
            type_name = {"tracker": "vrpn_Tracker Pos_Quat", "velocity": "vrpn_Tracker Velocity",
                         "accel": "vrpn_Tracker Acceleration"}[kind]
        elif kind == "dial":
            payload = struct.pack(">di", float(values[1]), int(values[0]))
            type_name = "vrpn_Dial update"
        elif kind == "text":
            payload = struct.pack(">ii", int(values[0]), 0) + " ".join(values[1:]).encode() + b"\0"
            type_name = "vrpn_Base text_message"
        else:
            raise ValueError(kind)
        self.broadcast(message(device, TYPES.index(type_name), payload))

    def command(self, line):
        words = line.split()
        if not words:
            return True
        if words[0] == "quit":
            return False
        if words[0] == "drop":
            for client in list(self.clients):
                self.close(client)
        elif words[0] == "raw":
            self.broadcast(bytes.fromhex(words[1]))
        elif words[0] == "sync":
            print("synced", flush=True)
        else:
            self.report(words)
        return True

    def run(self):
        print("ready %d" % self.port, flush=True)
        scenario = open(self.args.scenario).read().splitlines() if self.args.scenario else []
        next_round = time.monotonic()
        inputs = [sys.stdin]
        end = time.monotonic() + self.args.lifetime
        commands = b""
        while time.monotonic() < end:
            ready, _, _ = select.select(inputs + self.listeners + list(self.clients), [], [], 0.05)
            for r in ready:
                if r is sys.stdin:
                    data = os.read(sys.stdin.fileno(), 65536)
                    if not data:
                        # Without commands a scenario still plays until the lifetime ends.
                        if not scenario:
                            return
                        inputs = []
                        continue
                    commands += data
                    while b"\n" in commands:
                        line, commands = commands.split(b"\n", 1)
                        if not self.command(line.decode()):
                            return
                elif r in self.listeners:
                    self.accept(r)
                else:
                    self.receive(r)
            connected = any(p is None for p in self.clients.values())
            if scenario and connected and time.monotonic() >= next_round:
                for line in scenario:
                    self.command(line)
                next_round = time.monotonic() + self.args.every / 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", choices=["tcp", "udp"], default="tcp")
    parser.add_argument("--devices", default="Tracker0")
    parser.add_argument("--cookie", default="vrpn: ver. 07.35  0")
    parser.add_argument("--log")
    parser.add_argument("--scenario")
    parser.add_argument("--every", type=int, default=200)
    parser.add_argument("--lifetime", type=float, default=120)
    Server(parser.parse_args()).run()


if __name__ == "__main__":
    main()
