#!/usr/bin/env python3
"""Stress runs against the real zelmvm on loopback, each bounded in time; run by ctest.

Usage: stress.py MODE ZELMVM TREE_SOURCE WORK_DIR PORT
  channels  200 channels opened and closed while numbered commands flow: every command sent on a
            live channel is run exactly once and in order, and its acknowledgement comes back; then
            50 peers at once each send 1,000 commands (100 collecting on every allocation) and end
            their side (shutdown(SHUT_WR)), and each reads every acknowledgement before the machine
            closes its channel.
  garbage   random bytes to a channel server and to the HTTP server: the machine still answers a
            good command and a good request afterwards, and ends with status 0.
  memory    a received command allocates without end under a small "memorymax": the machine logs
            the refused growth, the failed allocation and its code (out of memory, -1), dies with
            the death line of a running machine and ends by itself with status 0.
  peers     hostile channel peers: a thousand connections that send nothing and a hundred that send
            part of a message leave a good peer its place; a channel nobody reads and a peer that
            sends commands without reading their answers keep the machine's memory bounded, and the
            FIFO natives count what waits.
  http      hostile HTTP clients: bodies announced and held past their common budget are refused
            with 503 while memory stays bounded and good requests are answered; trickled headers
            are closed at their deadline.
  input     hostile input: regular expressions that would overflow the stack or run for minutes end
            at once and the next timer tick runs; writes past the file size limit answer NIL and
            leave no temporary; a 32,000-byte UDP command runs; a request to a silent HTTP server
            ends with code 2; SIGTERM during a loop ends the program with status 0.
  frames    what peers may make a machine hold at "memorymax 8": partly received messages past
            their common budget close the connection that would grow them, and a timer pushing 30 KB
            every 10 ms to peers that never read (with and without a FIFO limit) is refused with
            "problemSock"; a timer still ticks and a second channel is answered throughout.
  flood     forty commands that each fill the FIFO of a peer that never reads, then the peer's
            reset: the failed send brings the channel down and the machine goes on.
  signals   SIGTERM during a loop and a deep recursion of the boot's main, an endless SQL query,
            XML parses at the attribute bounds and a synchronous HTTP request to a silent server:
            each machine ends with status 0 within 2 s.
The seed of the random runs is ZELM_STRESS_SEED (default 21); ZELM_GC_EVERY_ALLOC=1 (the machine
collects before every allocation) makes the long runs shorter.
"""
import os
import random
import resource
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : ")
# With the collect-on-every-allocation option the machine is far slower: the runs are shorter, the
# tape stays at its boot size and the time allowed is longer. The limits only stop a run that hangs:
# they are several times what a run takes on a machine busy with the other tests.
COLLECT_ALWAYS = os.environ.get("ZELM_GC_EVERY_ALLOC", "0") not in ("", "0")
DEADLINE_S = 180.0 if COLLECT_ALWAYS else 90.0
IO_TIMEOUT_S = 20.0 if COLLECT_ALWAYS else 15.0


class Failure(Exception):
    pass


def frame(text):
    """A channel message: two bytes of little-endian L, then the text and its NUL (L bytes)."""
    body = text.encode("latin-1") + b"\0"
    return struct.pack("<H", len(body)) + body


def read_frame(sock, pending):
    """The next message's text from the socket, or None at the end of the stream."""
    while True:
        if len(pending) >= 2:
            size = struct.unpack("<H", bytes(pending[:2]))[0]
            if len(pending) >= 2 + size:
                body = bytes(pending[2:2 + size])
                del pending[:2 + size]
                return body.rstrip(b"\0").decode("latin-1")
        chunk = sock.recv(65536)
        if not chunk:
            return None
        pending.extend(chunk)


class Machine:
    """One install tree with its own vbq.ini and package, and the running program."""

    def __init__(self, zelmvm, tree_source, work, port, package, extra_ini="", file_limit=None):
        self.dir = work
        self.port = port
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "locked"))
        binary = os.path.join(work, "zelmvm")
        try:
            os.link(zelmvm, binary)
        except OSError:
            shutil.copy2(zelmvm, binary)
        shutil.copytree(os.path.join(tree_source, "locked", "lib"), os.path.join(work, "locked", "lib"))
        shutil.copy(os.path.join(HERE, package), os.path.join(work, "locked", "master.pkg"))
        with open(os.path.join(work, "vbq.ini"), "w") as ini:
            # Every level but the verbose one (8).
            ini.write("port %d\nlog yes\nlogsp ./log\ndiska ./\necho fffffff7\n%s" % (port, extra_ini))
        self.stdout = open(os.path.join(work, "stdout.txt"), "w")
        def limit_files():
            if file_limit:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))

        self.process = subprocess.Popen([binary], cwd=work, stdout=self.stdout, stderr=subprocess.STDOUT,
                                        preexec_fn=limit_files)

    def log_lines(self):
        lines = []
        folder = os.path.join(self.dir, "log")
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            with open(os.path.join(folder, name), encoding="latin-1") as f:
                lines.extend(line.rstrip("\n") for line in f)
        return lines

    def raw_lines(self):
        """What scripts wrote: the log without the kernel's stamped messages."""
        return [line for line in self.log_lines() if line.strip() and not STAMP.match(line)]

    def messages(self):
        """The kernel's stamped messages, without their stamp."""
        return [STAMP.sub("", line) for line in self.log_lines() if STAMP.match(line)]

    def wait_raw(self, line, timeout=IO_TIMEOUT_S * 2):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if line in self.raw_lines():
                return
            if self.process.poll() is not None:
                raise Failure("the program ended (status %d) before writing %r" % (self.process.returncode, line))
            time.sleep(0.05)
        raise Failure("no line %r in the log" % line)

    def raw_prefixed(self, prefix):
        return [line for line in self.raw_lines() if line.startswith(prefix)]

    def wait_raw_prefix(self, prefix, timeout=IO_TIMEOUT_S * 2):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.raw_prefixed(prefix):
                return
            if self.process.poll() is not None:
                raise Failure("the program ended (status %d) before writing %r" % (self.process.returncode, prefix))
            time.sleep(0.05)
        raise Failure("no line beginning %r in the log" % prefix)

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        """SIGTERM, then SIGKILL after ten seconds; the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise Failure("SIGTERM did not end the program")
        self.stdout.close()
        return self.process.returncode

    def tail(self, count=60):
        return "\n".join(self.log_lines()[-count:])


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=IO_TIMEOUT_S)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def send_in_pieces(sock, data, rng):
    """Writes the bytes cut at random places, so that frames straddle receive events."""
    at = 0
    while at < len(data):
        step = rng.choice((1, 2, 3, 7, 64, 500, 4096))
        sock.sendall(data[at:at + step])
        at += step
        if rng.random() < 0.05:
            time.sleep(0.001)


# --- channels --------------------------------------------------------------------------------------

CHANNELS = 200
AT_ONCE = 16
HALF_CLOSERS = 50
HALF_CLOSE_COMMANDS = 100 if COLLECT_ALWAYS else 1000


def channel_session(port, conn, rng, sent, acked, errors, how=None, count=None):
    """One connection: a numbered run of commands, closed in one of three ways. 'wait' reads every
    acknowledgement before closing; 'half' shuts its side after the last command and reads until the
    machine closes, which it does once every acknowledgement is written; 'drop' closes at once (its
    commands may be cut short by the reset). Without `how` and `count` the connection's number
    picks them."""
    how = how or ("wait", "half", "drop")[conn % 3]
    # Every twentieth channel sends far more than one receive event takes before it ends.
    long_run, run = ((40, 60), (3, 15)) if COLLECT_ALWAYS else ((3000, 4000), (10, 90))
    count = count or (rng.randint(*long_run) if conn % 20 == 1 else rng.randint(*run))
    try:
        sock = connect(port)
        data = b"".join(frame("c %x %x" % (conn, n)) for n in range(count))
        send_in_pieces(sock, data, rng)
        sent[conn] = (how, count)
        pending = bytearray()
        got = []
        if how == "half":
            sock.shutdown(socket.SHUT_WR)
        if how in ("wait", "half"):
            while how == "half" or len(got) < count:
                text = read_frame(sock, pending)
                if text is None:
                    break
                got.append(text)
        acked[conn] = got
        sock.close()
    except (OSError, socket.timeout) as e:
        errors.append("connection %d (%s): %s" % (conn, how, e))


def run_channels(machine):
    machine.wait_raw("[ready]")
    rng = random.Random(SEED)
    sent, acked, errors = {}, {}, []
    threads = []
    started = time.monotonic()
    for conn in range(CHANNELS):
        while sum(t.is_alive() for t in threads) >= AT_ONCE:
            time.sleep(0.002)
        if time.monotonic() - started > DEADLINE_S:
            raise Failure("time is up after %d channels" % conn)
        t = threading.Thread(target=channel_session,
                             args=(machine.port, conn, random.Random(rng.random()), sent, acked, errors))
        t.start()
        threads.append(t)
    for t in threads:
        t.join(DEADLINE_S)
    # Peers that all end their side at about the same time, each owed a thousand answers.
    half_closers = [threading.Thread(target=channel_session,
                                     args=(machine.port, conn, random.Random(rng.random()), sent, acked, errors,
                                           "half", HALF_CLOSE_COMMANDS))
                    for conn in range(CHANNELS, CHANNELS + HALF_CLOSERS)]
    for t in half_closers:
        t.start()
    for t in half_closers:
        t.join(DEADLINE_S)
    if errors:
        raise Failure("; ".join(errors[:5]))
    sock = connect(machine.port)
    sock.sendall(frame("done"))
    machine.wait_raw("[done]")
    sock.close()
    status = machine.stop()

    received = {}
    for line in machine.raw_lines():
        m = re.fullmatch(r"c (\d+) (\d+)", line)
        if m:
            received.setdefault(int(m.group(1)), []).append(int(m.group(2)))
    problems = []
    for conn, (how, count) in sorted(sent.items()):
        numbers = received.get(conn, [])
        expected = list(range(count))
        if how == "drop":
            # A reset may cut the run short, but what was run is a prefix, once each.
            if numbers != expected[:len(numbers)]:
                problems.append("connection %d (drop) ran %s" % (conn, numbers))
        elif numbers != expected:
            problems.append("connection %d (%s) ran %s, sent 0..%d" % (conn, how, numbers, count - 1))
        acks = [tuple(int(x, 16) for x in t.split()[1:]) for t in acked.get(conn, [])]
        wanted = [(conn, n) for n in range(count)]
        if how == "wait" and acks != wanted:
            problems.append("connection %d got acknowledgements %s" % (conn, acks))
        if how == "half" and acks != wanted:
            problems.append("connection %d (half) got %d of %d acknowledgements%s" %
                            (conn, len(acks), count, "" if acks == wanted[:len(acks)] else ", out of order"))
    if len(sent) != CHANNELS + HALF_CLOSERS:
        problems.append("only %d channels were opened" % len(sent))
    if problems:
        raise Failure("\n".join(problems[:10]))
    if status != 0:
        raise Failure("exit status %d" % status)
    total = sum(count for _, count in sent.values())
    print("ok: %d channels, %d commands" % (len(sent), total))


# --- soak ------------------------------------------------------------------------------------------

SOAK_SECONDS = int(os.environ.get("ZELM_SOAK_SECONDS", "600"))
SOAK_CHANNELS = 50
SOAK_GROWTH_MB = 16


def run_soak(machine):
    """Rounds of 50 channels (batches of commands, then reconnects) for SOAK_SECONDS: the resident
    memory of the last quarter of the run must stay within SOAK_GROWTH_MB of the first quarter's
    (after one round to warm up). Run by hand: it is not part of the test suite."""
    machine.wait_raw("[ready]")
    rng = random.Random(SEED)
    started = time.monotonic()
    samples = []
    conn = 0
    errors = []
    while time.monotonic() - started < SOAK_SECONDS:
        sent, acked = {}, {}
        threads = []
        for _ in range(SOAK_CHANNELS):
            # Only channels that read every acknowledgement: each round ends with all of them closed.
            t = threading.Thread(target=channel_session,
                                 args=(machine.port, conn * 3, random.Random(rng.random()), sent, acked, errors))
            conn += 1
            t.start()
            threads.append(t)
        for t in threads:
            t.join(DEADLINE_S)
        if errors:
            raise Failure("; ".join(errors[:5]))
        samples.append((time.monotonic() - started, resident_mb(machine)))
    quarter = max(1, len(samples) // 4)
    first = max(mb for _, mb in samples[1:1 + quarter] or samples[:1])
    last = max(mb for _, mb in samples[-quarter:])
    status = machine.stop()
    if last > first + SOAK_GROWTH_MB:
        raise Failure("resident memory grew from %.1f MB to %.1f MB over %d rounds" % (first, last, len(samples)))
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: %d rounds of %d channels in %d s, resident %.1f MB in the first quarter, %.1f MB in the last" %
          (len(samples), SOAK_CHANNELS, SOAK_SECONDS, first, last))


# --- garbage ---------------------------------------------------------------------------------------

ROUNDS = 150


def garbage(rng):
    """Random bytes, random frames (bad lengths, random text, control messages) or both."""
    kind = rng.randrange(5)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(rng.randint(1, 3000)))
    if kind == 1:
        return struct.pack("<H", rng.choice((0, 32766, 32767, 65535))) + bytes(rng.randrange(256) for _ in range(50))
    if kind == 2:
        body = bytes(rng.randrange(256) for _ in range(rng.randint(0, 200)))
        return struct.pack("<H", len(body)) + body
    if kind == 3:
        text = rng.choice(("@k", "@c99999", "@", "ping", "ping 1 2", "ping \"x\"", "ping nil", "ping (",
                           "ping zz", "nosuch 1", "div 0", "div 0\n__ping 1", "", "ping \"" + "\\" * 9))
        return frame(text)
    size = rng.randint(1, 32765)
    return struct.pack("<H", size) + bytes(rng.randrange(256) for _ in range(rng.randint(0, min(size, 400))))


def http_garbage(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(rng.randint(1, 3000)))
    if kind == 1:
        return b"GET / HTTP/1.1\r\nContent-Length: " + rng.choice((b"-1", b"99999999999999999999", b"x", b"")) + b"\r\n\r\n"
    if kind == 2:
        return b"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n" + bytes(rng.randrange(256) for _ in range(3))
    return b"GET /" + b"a" * rng.randint(1, 20000) + b" HTTP/1.1\r\n" * rng.randint(0, 2)


def spray(port, data, rng):
    """Sends the bytes and closes, plainly or with a reset; a refused or reset connection is fine."""
    try:
        sock = connect(port)
        sock.settimeout(0.1)
        send_in_pieces(sock, data, rng)
        if rng.random() < 0.3:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif rng.random() < 0.5:
            try:
                sock.recv(4096)
            except (OSError, socket.timeout):
                pass
        sock.close()
    except (OSError, socket.timeout):
        pass


def ping(port, n):
    sock = connect(port)
    sock.sendall(frame("ping %x" % n))
    text = read_frame(sock, bytearray())
    sock.close()
    if text != "pong %x" % n:
        raise Failure("ping %d answered %r" % (n, text))


def get_page(port, status_line=b"HTTP/1.0 200 OK"):
    """The script's HTTP server (on port + 1) answers its page, "ok", with the status line."""
    sock = connect(port + 1)
    sock.sendall(b"GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
    answer = b""
    while True:
        chunk = sock.recv(4096)
        if not chunk:
            break
        answer += chunk
    sock.close()
    if not answer.startswith(status_line) or not answer.endswith(b"\r\n\r\nok"):
        raise Failure("the page came back as %r" % answer[:200])


def run_garbage(machine):
    machine.wait_raw("[ready]")
    rng = random.Random(SEED)
    started = time.monotonic()
    ping(machine.port, 0)
    get_page(machine.port)
    for round_ in range(1, ROUNDS + 1):
        if time.monotonic() - started > DEADLINE_S:
            raise Failure("time is up after %d rounds" % round_)
        spray(machine.port, garbage(rng), rng)
        spray(machine.port + 1, http_garbage(rng), rng)
        if not machine.alive():
            raise Failure("the program ended (status %d) in round %d" % (machine.process.returncode, round_))
        if round_ % 25 == 0:
            ping(machine.port, round_)
            get_page(machine.port)
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: %d rounds of random bytes" % ROUNDS)


# --- memory ----------------------------------------------------------------------------------------

# Megabytes the tape may reach ("memorymax"): room for one growth step of the tape (32 MiB) beyond
# the boot tape, so that the collector, the growth and its refusal all take their turn.
MEMORY_MAX_MB = 16 if COLLECT_ALWAYS else 40


def run_memory(machine):
    machine.wait_raw("[ready]")
    sock = connect(machine.port)
    sock.sendall(frame("grow"))
    machine.wait_raw("[growing]")
    try:
        machine.process.wait(DEADLINE_S)
    except subprocess.TimeoutExpired:
        raise Failure("the machine did not end by itself") from None
    sock.close()
    status = machine.stop()
    messages = machine.messages()
    # The failed allocation, the run's code (-1, out of memory), the death test of a running
    # machine (code 0, not the boot's 34) and the end of the program, in this order.
    wanted = [
        ("the failed allocation", lambda s: re.fullmatch(r"size of required block : \d+", s)),
        ("the out-of-memory code", lambda s: s == "out of memory"),
        ("the death line", lambda s: s == "Dead Zelm Machine 1 (0)"),
        ("the closing line", lambda s: s == "Zelm VM closed"),
    ]
    found = []
    for name, test in wanted:
        at = next((i for i, s in enumerate(messages) if test(s)), None)
        if at is None:
            raise Failure("missing in the log: %s" % name)
        found.append(at)
    if found != sorted(found):
        raise Failure("the failed allocation, its code, the death line and the closing line are out of order")
    # The configured maximum is what refused the growth (the verbose level is on for this run).
    refusal = r"Try malloc a tape with \d+ blocks \(maximum number of blocks: %d\): \d+Mo" % (MEMORY_MAX_MB * 262144)
    if not any(re.fullmatch(refusal, line) for line in machine.log_lines()):
        raise Failure("no growth of the tape was refused at %d MB" % MEMORY_MAX_MB)
    if sum(s.startswith("Dead Zelm Machine") for s in messages) != 1:
        raise Failure("the death line is not logged exactly once")
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: the machine ran out of memory and ended")


# --- hostile peers ----------------------------------------------------------------------------------

HOSTILE_MEMORY_MB = 64


def resident_mb(machine):
    with open("/proc/%d/status" % machine.process.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def connect_from(source, port):
    """A connection from another loopback address. Its close resets it: the port it was given, in
    the range other runs' servers listen on, is free again at once instead of lingering."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.settimeout(IO_TIMEOUT_S)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.bind((source, 0))
    sock.connect(("127.0.0.1", port))
    return sock


def ping_within(port, n, seconds):
    """A good peer's command is answered within the time given."""
    started = time.monotonic()
    sock = socket.create_connection(("127.0.0.1", port), timeout=seconds)
    sock.sendall(frame("ping %x" % n))
    text = read_frame(sock, bytearray())
    sock.close()
    if text != "pong %x" % n:
        raise Failure("ping %d answered %r" % (n, text))
    if time.monotonic() - started > seconds:
        raise Failure("ping %d took more than %g s" % (n, seconds))


def sanitized(machine):
    """True for a build with AddressSanitizer, whose quarantine keeps freed memory resident."""
    with open("/proc/%d/maps" % machine.process.pid) as f:
        return any("libasan" in line for line in f)


def memory_bound(machine, what):
    rss = resident_mb(machine)
    if rss > HOSTILE_MEMORY_MB + 64 and not sanitized(machine):
        raise Failure("%s: %.0f MB resident" % (what, rss))
    return rss


def wait_message(machine, test, what, timeout=IO_TIMEOUT_S):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if any(test(m) for m in machine.messages()):
            return
        time.sleep(0.05)
    raise Failure("no %s in the log" % what)


def run_peers(machine):
    machine.wait_raw("[ready]")
    port = machine.port
    # A thousand connections from one address that never send; a hundred from another that send
    # only the start of the largest message.
    idle = []
    for _ in range(1000):
        try:
            idle.append(connect_from("127.0.0.2", port))
        except OSError:
            break
    partial = []
    for _ in range(100):
        sock = connect_from("127.0.0.3", port)
        sock.sendall(struct.pack("<H", 32765) + b"__pi")
        partial.append(sock)
    ping_within(port, 1, 2.0)
    # The connections that complete no message are closed by the machine (channelfirstframe 2).
    wait_message(machine, lambda m: m.startswith("Channel 127.0.0.3: no complete message within 2 s"),
                 "closing of a connection that completed no message")
    for sock in idle + partial:
        sock.close()

    # A channel nobody reads: the command keeps sending while less than 8 MB wait in its FIFO.
    flooded = connect(port)
    flooded.sendall(frame("flood"))
    machine.wait_raw_prefix("[flooded] ")
    sent = int(machine.raw_prefixed("[flooded] ")[-1].split()[1])
    if sent >= 20000:
        raise Failure("the FIFO never filled: every message went to the socket")
    other = connect(port)
    other.sendall(frame("report"))
    machine.wait_raw_prefix("[fifo] ")
    waiting, size = (int(x) for x in machine.raw_prefixed("[fifo] ")[-1].split()[1:])
    # Each message carries 16 KiB: the kernel's buffers took some since, the rest still waits.
    if waiting <= 0 or size < waiting * 16384:
        raise Failure("the FIFO natives report %d messages of %d bytes" % (waiting, size))
    rss = memory_bound(machine, "a channel nobody reads")
    flooded.close()
    other.close()

    # A peer that sends commands as fast as it can and never reads their answers.
    greedy = connect(port)
    greedy.setblocking(False)
    commands = b"".join(frame("echo %x" % n) for n in range(2000))
    end = time.monotonic() + 4.0
    pushed = 0
    while time.monotonic() < end:
        try:
            pushed += greedy.send(commands)
        except BlockingIOError:
            time.sleep(0.01)
    rss = max(rss, memory_bound(machine, "a peer that does not read"))
    ping_within(port, 2, 2.0)
    greedy.close()
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: hostile peers held off (%.0f MB resident at most, %d bytes of commands pushed)" % (rss, pushed))


def run_http(machine):
    machine.wait_raw("[ready]")
    port = machine.port
    holders = []
    refused = 0
    block = b"x" * 65536
    for n in range(60):
        sock = connect_from("127.0.0.%d" % (2 + n % 4), port + 1)
        sock.sendall(b"POST / HTTP/1.0\r\nContent-Length: 16000000\r\n\r\n")
        sock.setblocking(False)
        holders.append(sock)
    # Each sends up to a megabyte of its body and never finishes it.
    for _ in range(16):
        for sock in holders:
            try:
                sock.send(block)
            except OSError:
                pass
    # The machine logs each refusal; the 503 itself may be lost to the reset of a connection
    # closed while its client still sends.
    end = time.monotonic() + IO_TIMEOUT_S
    while time.monotonic() < end:
        refused = sum(m.startswith("HTTPserver: body of 16000000 bytes refused") for m in machine.messages())
        if refused >= len(holders) - 1:
            break
        time.sleep(0.05)
    if refused < len(holders) - 1:
        raise Failure("%d of %d bodies past the budget were refused" % (refused, len(holders) - 1))
    rss = memory_bound(machine, "held bodies")
    get_page(port, b"")
    # Headers trickled a byte at a time are closed at their deadline (httpheadertimeout 2).
    trickled = [connect_from("127.0.0.9", port + 1) for _ in range(20)]
    end = time.monotonic() + 4.0
    while time.monotonic() < end:
        for sock in trickled:
            try:
                sock.send(b"G")
            except OSError:
                pass
        time.sleep(0.5)
    wait_message(machine, lambda m: m == "HTTPserver: request header not complete in time, connection closed",
                 "closing of a trickled header")
    get_page(port, b"")
    for sock in holders + trickled:
        sock.close()
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: %d held bodies refused, %.0f MB resident at most" % (refused, rss))


def silent_server():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    return listener


def run_input(machine):
    machine.wait_raw("[ready]")
    port = machine.port
    sock = connect(port)
    started = time.monotonic()
    sock.sendall(frame("regex"))
    machine.wait_raw("[tick]")
    if time.monotonic() - started > 2.0:
        raise Failure("the hostile expressions held the machine up")
    if "[nested] 1" not in machine.raw_lines() or "[starstar] NIL" not in machine.raw_lines():
        raise Failure("the expressions gave %s" % [l for l in machine.raw_lines() if l.startswith("[")])
    if "MBregexMatch: regex error: match too complex" not in machine.messages():
        raise Failure("no error line for the expression that runs too long")

    data = os.path.join(machine.dir, "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "big.bin"), "wb") as f:
        f.write(b"c" * (2 << 20))
    before = set(os.listdir(machine.dir))
    sock.sendall(frame("files"))
    machine.wait_raw("[files done]")
    wanted = ["[storepack] NIL", "[small] 0", "[appendpack] NIL", "[kept] small", "[createpack] NIL",
              "[CopyFile] NIL", "[copyFile] NIL"]
    got = [l for l in machine.raw_lines() if l.split(" ")[0] in [w.split(" ")[0] for w in wanted]]
    if got != wanted:
        raise Failure("the writes past the size limit gave %s" % got)
    left = sorted(os.listdir(data))
    if left != ["appended.txt", "big.bin"]:
        raise Failure("the data folder holds %s" % left)
    if set(os.listdir(machine.dir)) - before - {"data"}:
        raise Failure("the copy left %s" % (set(os.listdir(machine.dir)) - before))

    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.sendto(frame("long \"%s\"" % ("u" * 32000)), ("127.0.0.1", port + 2))
    machine.wait_raw("[long] 32000")
    udp.close()

    listener = silent_server()
    sock.sendall(frame("fetch \"http://127.0.0.1:%d/\"" % listener.getsockname()[1]))
    accepted, _ = listener.accept()
    machine.wait_raw("[fetched] 2", timeout=10)
    accepted.close()
    listener.close()

    sock.sendall(frame("loop"))
    machine.wait_raw("[looping]")
    time.sleep(0.2)
    started = time.monotonic()
    machine.process.send_signal(signal.SIGTERM)
    try:
        machine.process.wait(2.0)
    except subprocess.TimeoutExpired:
        raise Failure("SIGTERM did not end a looping machine within 2 s") from None
    sock.close()
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    if "Zelm VM closed" not in machine.messages():
        raise Failure("the machine did not close in order")
    print("ok: hostile input refused, SIGTERM ended a loop in %.2f s" % (time.monotonic() - started))


# --- limits of what peers may hold ----------------------------------------------------------------

FRAME_HEAD = struct.pack("<H", 32765) + b"__x"


def ticks_within(port, seconds):
    """The count of the machine's 50 ms timer, asked on a channel of its own."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=seconds)
    sock.sendall(frame("ticks"))
    text = read_frame(sock, bytearray())
    sock.close()
    if not text or not text.startswith("ticks "):
        raise Failure("ticks answered %r" % text)
    return int(text.split()[1], 16)


def still_serving(machine, what):
    """The machine goes on: its timer still ticks and a second channel is still answered."""
    if not machine.alive():
        raise Failure("%s: the program ended (status %d)" % (what, machine.process.returncode))
    first = ticks_within(machine.port, 2.0)
    time.sleep(0.3)
    if ticks_within(machine.port, 2.0) <= first:
        raise Failure("%s: the timer stopped" % what)
    ping_within(machine.port, 7, 2.0)


def count_messages(machine, test):
    return sum(1 for m in machine.messages() if test(m))


def run_frames(machine):
    machine.wait_raw("[ready]")
    port = machine.port
    # Forty connections each hold 32 KB of a message they never finish: within the budget.
    held = []
    for n in range(40):
        sock = connect_from("127.0.0.2", port)
        sock.sendall(FRAME_HEAD + b"x" * 32700)
        held.append(sock)
    still_serving(machine, "40 partial messages")
    # Sixty more from other addresses pass a quarter of the 8 MB: those past it are closed.
    for n in range(60):
        sock = connect_from("127.0.0.%d" % (3 + n % 3), port)
        sock.sendall(FRAME_HEAD + b"x" * 32700)
        held.append(sock)
    refusal = lambda m: "would pass the budget of partly received messages (2097152 bytes), closed" in m
    wait_message(machine, refusal, "refusal of a partial message past the budget")
    end = time.monotonic() + IO_TIMEOUT_S
    while count_messages(machine, refusal) < 30 and time.monotonic() < end:
        time.sleep(0.05)
    if count_messages(machine, refusal) < 30:
        raise Failure("only %d partial messages were refused" % count_messages(machine, refusal))
    still_serving(machine, "100 partial messages")
    for sock in held:
        sock.close()

    # Peers that never read get 30 KB every 10 ms: one with a FIFO limit, one without.
    quiet = []
    for limit in (0, 200000):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.connect(("127.0.0.1", port))
        sock.sendall(frame("push %x" % limit))
        machine.wait_raw("[pushing] %d" % limit)
        quiet.append(sock)
    wait_message(machine, lambda m: m.startswith("problemSock "), "refusal of a full FIFO", timeout=IO_TIMEOUT_S * 2)
    time.sleep(1.0)
    still_serving(machine, "pushing to peers that never read")
    for sock in quiet:
        sock.close()
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: %d partial messages refused, full FIFOs refused, the machine served throughout" %
          count_messages(machine, refusal))


def run_flood(machine):
    machine.wait_raw("[ready]")
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.connect(("127.0.0.1", machine.port))
    sock.sendall(b"".join(frame("flood") for _ in range(40)))
    machine.wait_raw_prefix("[flooded] ")
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()
    wait_message(machine, lambda m: m.startswith("Error #1 on socket"), "the channel of the gone peer brought down")
    rss = memory_bound(machine, "a flooded peer gone")
    still_serving(machine, "a flooded peer gone")
    status = machine.stop()
    if status != 0:
        raise Failure("exit status %d" % status)
    print("ok: the flooded channel went down with its peer (%.0f MB resident)" % rss)


# Each boot's main runs something long; SIGTERM during it must end the machine in order.
SIGNAL_CASES = [
    ("loop", "", "fun main(port) = _fooS \"[started]\"; while 1 do 0; 0;;"),
    ("recursion", "",
     "fun deep(n) = if n == 0 then 0 else 1 + deep n - 1;;\n"
     "fun main(port) = _fooS \"[started]\"; deep 100000000; 0;;"),
    ("sql", "plugin sqlite3\n",
     "fun main(port) = let _sqliteOpenMemory _channel -> db in (_fooS \"[started]\";\n"
     "  _sqliteExec db \"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c\");"
     " 0;;"),
    ("xml", "plugin sxml\n",
     "fun attributes(n, l) = if n == 0 then l else attributes n - 1 (strcatn \" a\" :: (itoa n) :: \"='v'\" :: nil) :: l;;\n"
     "fun main(port) = let strcatn attributes 10000 nil -> a in\n"
     "  let strcatn \"<r><e\" :: a :: \"/><e\" :: a :: \"/></r>\" :: nil -> text in (\n"
     "  _fooS \"[started]\"; while 1 do _OpenXmlS _channel text); 0;;"),
    ("curl", "plugin scurl\n",
     "fun main(port) = _fooS \"[started]\";\n"
     "  _CALLcurlRequestSync (_CRcurlRequest _channel \"http://127.0.0.1:@SILENT@/\") nil 0; 0;;"),
]


def run_signals(make):
    listener = silent_server()
    timings = []
    for name, ini, source in SIGNAL_CASES:
        machine = make(name, ini, source.replace("@SILENT@", str(listener.getsockname()[1])))
        try:
            machine.wait_raw("[started]")
            time.sleep(0.5)
            if not machine.alive():
                raise Failure("%s: the program ended before the signal" % name)
            started = time.monotonic()
            machine.process.send_signal(signal.SIGTERM)
            try:
                machine.process.wait(2.0)
            except subprocess.TimeoutExpired:
                raise Failure("%s: SIGTERM did not end the machine within 2 s" % name) from None
            timings.append("%s %.2f s" % (name, time.monotonic() - started))
            status = machine.stop()
            if status != 0:
                raise Failure("%s: exit status %d\n%s" % (name, status, machine.tail()))
            if "Zelm VM closed" not in machine.messages():
                raise Failure("%s: the machine did not close in order" % name)
            check_health(machine)
        finally:
            if machine.alive():
                machine.process.kill()
                machine.process.wait()
    listener.close()
    print("ok: SIGTERM ended each machine with status 0 (%s)" % ", ".join(timings))


def check_health(machine):
    """Whatever the run: no block read outside the heap, no sanitizer report."""
    bad = [s for s in machine.messages() if s.startswith("bad pointer MMfetch")]
    if bad:
        raise Failure("the log reports a bad block: %s" % bad[0])
    with open(os.path.join(machine.dir, "stdout.txt"), encoding="latin-1") as f:
        output = f.read()
    for sign in ("AddressSanitizer", "runtime error:", "LeakSanitizer"):
        if sign in output:
            raise Failure("the sanitizer reported: %s" % output[output.index(sign):][:2000])


MODES = {
    "channels": ("channels.pkg", "", run_channels),
    "soak": ("channels.pkg", "", run_soak),
    "garbage": ("garbage.pkg", "", run_garbage),
    "memory": ("memory.pkg", "memorymax %d\necho ffffffff\n" % MEMORY_MAX_MB, run_memory),
    "peers": ("hostile.pkg", "memorymax %d\nchannelfirstframe 2\n" % HOSTILE_MEMORY_MB, run_peers),
    "http": ("hostile.pkg", "memorymax %d\nhttpheadertimeout 2\n" % HOSTILE_MEMORY_MB, run_http),
    # Files may not pass a megabyte: the log stays far below it.
    "input": ("hostile.pkg", "httpclienttimeout 1\ndiska ./ 0\n", run_input, 1 << 20),
    "frames": ("limits.pkg", "memorymax 8\n", run_frames),
    "flood": ("limits.pkg", "memorymax %d\n" % HOSTILE_MEMORY_MB, run_flood),
    "signals": (None, "", run_signals),
}
SEED = int(os.environ.get("ZELM_STRESS_SEED", "21"))


def main():
    mode, zelmvm, tree_source, work, port = sys.argv[1:6]
    package, ini, run, *file_limit = MODES[mode]
    if package is None:
        # Machines of their own, one after the other, each with the package given as text.
        def make(name, extra_ini, source):
            folder = os.path.join(work, name)
            os.makedirs(work, exist_ok=True)
            path = os.path.join(work, name + ".pkg")
            with open(path, "w") as f:
                f.write(source + "\n")
            return Machine(zelmvm, tree_source, folder, int(port), path, extra_ini)
        try:
            run(make)
        except Failure as e:
            print("FAIL: %s" % e)
            return 1
        return 0
    machine = Machine(zelmvm, tree_source, work, int(port), package, ini, *file_limit)
    try:
        run(machine)
        check_health(machine)
    except Failure as e:
        print("FAIL (seed %d): %s" % (SEED, e))
        if machine.alive():
            machine.stop()
        print("--- log:\n" + machine.tail())
        return 1
    finally:
        if machine.alive():
            machine.process.kill()
            machine.process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
