#!/usr/bin/python3
"""The far end of the case's serial line: waits until the program has opened the near end at
115200 baud, sends one line, collects what the program writes up to "three\n", records it in
peer.log and answers "ack\n". Every wait is bounded."""
import os
import select
import sys
import termios
import time

folder = sys.argv[1]
near, far = os.path.join(folder, "ttyA"), os.path.join(folder, "ttyB")


def near_speed():
    try:
        fd = os.open(near, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
    except OSError:
        return None
    try:
        return termios.tcgetattr(fd)[4]
    finally:
        os.close(fd)


deadline = time.monotonic() + 30
while near_speed() != termios.B115200:
    if time.monotonic() > deadline:
        sys.exit("the program never opened the line")
    time.sleep(0.05)

fd = os.open(far, os.O_RDWR | os.O_NOCTTY)
os.write(fd, b"hello line\n")
received = b""
deadline = time.monotonic() + 30
while not received.endswith(b"three\n") and time.monotonic() < deadline:
    ready, _, _ = select.select([fd], [], [], 1)
    if ready:
        received += os.read(fd, 4096)
with open(os.path.join(folder, "peer.log"), "w") as log:
    log.write(repr(received) + "\n")
os.write(fd, b"ack\n")
time.sleep(5)
