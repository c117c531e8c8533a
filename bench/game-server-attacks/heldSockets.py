"""Holds TCP connections to the server under test for heldConnections.mts, which says on each
line of standard input which address to open one from, and hears on standard output what became
of it. Node cannot ask for a segment size or a receive buffer before it connects; here each socket
may ask for both, so that the server's answers leave it as slowly as a narrow window lets them.

The first line is JSON: host, port, the bytes every connection writes at once (base64), and the
segment size and receive buffer to ask for (null for the kernel's own). Then one address a line,
or "stop". Each connection writes its bytes as fast as the server takes them and never reads: the
status of the first answer is peeked, which leaves it in the kernel's buffer.
Lines out: "opened ADDRESS", "status ADDRESS CODE", "closed ADDRESS MS" (the server closed it, MS
after it connected), "failed ADDRESS" (never connected), and at "stop" "held N" before it ends.
"""

import base64
import errno
import json
import os
import resource
import select
import socket
import sys
import time

STATUS_BYTES = len(b"HTTP/1.1 200")
CLOSED = select.POLLRDHUP | select.POLLHUP | select.POLLERR


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Held:
    def __init__(self, address, sock):
        self.address = address
        self.sock = sock
        self.sent = 0
        self.connected_at = None
        self.status_seen = False


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    commands = b""
    while b"\n" not in commands:
        commands += os.read(sys.stdin.fileno(), 1 << 20)
    first, commands = commands.split(b"\n", 1)
    settings = json.loads(first)
    target = (settings["host"], settings["port"])
    payload = base64.b64decode(settings["payload"])
    segment = settings.get("segment")
    receive_buffer = settings.get("receiveBuffer")

    poll = select.poll()
    poll.register(sys.stdin.fileno(), select.POLLIN)
    held = {}

    def watch(entry):
        events = CLOSED
        if entry.connected_at is None or entry.sent < len(payload):
            events |= select.POLLOUT
        if entry.connected_at is not None and not entry.status_seen:
            events |= select.POLLIN
        poll.modify(entry.sock.fileno(), events)

    def drop(entry):
        poll.unregister(entry.sock.fileno())
        del held[entry.sock.fileno()]
        entry.sock.close()
        if entry.connected_at is None:
            say(f"failed {entry.address}")
        else:
            say(f"closed {entry.address} {round((time.monotonic() - entry.connected_at) * 1000)}")

    def open_one(address):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        if segment is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, segment)
        if receive_buffer is not None:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        try:
            sock.bind((address, 0))
            sock.connect_ex(target)
        except OSError:
            sock.close()
            say(f"failed {address}")
            return
        entry = Held(address, sock)
        held[sock.fileno()] = entry
        poll.register(sock.fileno(), select.POLLOUT | CLOSED)

    def write_more(entry):
        try:
            entry.sent += entry.sock.send(payload[entry.sent:])
        except OSError as error:
            if error.errno not in (errno.EAGAIN, errno.EWOULDBLOCK):
                drop(entry)
                return
        watch(entry)

    def obey(lines):
        for line in lines:
            word = line.decode().strip()
            if word == "stop":
                say(f"held {sum(1 for entry in held.values() if entry.connected_at is not None)}")
                return False
            if word:
                open_one(word)
        return True

    *lines, commands = commands.split(b"\n")
    if not obey(lines):
        return
    while True:
        for fd, events in poll.poll():
            if fd == sys.stdin.fileno():
                chunk = os.read(fd, 1 << 16)
                if chunk == b"":
                    return
                *lines, commands = (commands + chunk).split(b"\n")
                if not obey(lines):
                    return
                continue
            entry = held.get(fd)
            if entry is None:
                continue
            if entry.connected_at is None:
                if events & CLOSED or entry.sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    drop(entry)
                    continue
                entry.connected_at = time.monotonic()
                say(f"opened {entry.address}")
                write_more(entry)
                continue
            if events & select.POLLIN and not entry.status_seen:
                try:
                    head = entry.sock.recv(STATUS_BYTES, socket.MSG_PEEK)
                except OSError:
                    drop(entry)
                    continue
                if len(head) == STATUS_BYTES:
                    entry.status_seen = True
                    say(f"status {entry.address} {head[-3:].decode('latin1')}")
                    watch(entry)
            if events & CLOSED:
                drop(entry)
            elif events & select.POLLOUT:
                write_more(entry)


main()
