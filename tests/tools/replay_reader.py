#!/usr/bin/python3
"""A reader of .ktreplay files written from docs/replay-format.md alone, to show that the
document is enough: it reads the header and every block, walks every record and prints
what it found, one line per file:

    replay_reader.py FILE...
    FILE: format=2 program="kiv-tesmarok 1.0" blocks=B records=R calls=C marks=M
          shots=S checks=K pointers=P ticks=T end=quit|host|cut

(on one line). A file it cannot read gives "FILE: error: ..." and exit status 1.
"""
import struct
import sys
import zlib

MAGIC = b"KTREPLAY"
FLUSH_TAIL = b"\x00\x00\xff\xff"
MARKS = {"screenshot", "check", "pointer", "host-end"}


class Damaged(Exception):
    pass


class Bytes:
    """Reads a byte string front to back; running off the end is damage."""

    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def take(self, n):
        if self.at + n > len(self.data):
            raise Damaged("cut off")
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece

    def little(self, n, signed=False):
        return int.from_bytes(self.take(n), "little", signed=signed)

    def varint(self):
        value = 0
        for shift in range(0, 70, 7):
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            if byte < 0x80:
                return value
        raise Damaged("varint too long")

    def left(self):
        return len(self.data) - self.at


def unzigzag(n):
    return (n >> 1) ^ -(n & 1)


def read_header(data):
    if data[:8] != MAGIC:
        raise Damaged("not a recording")
    src = Bytes(data, 8)
    version = src.little(2)
    length = src.little(2)
    width, height, rate = src.little(2), src.little(2), src.little(2)
    src.little(8, signed=True)  # the start, for people
    name = src.take(src.little(1))
    if length != 15 + len(name):
        raise Damaged("header length")
    crc = src.little(4)
    if crc != zlib.crc32(data[:src.at - 4]):
        raise Damaged("header checksum")
    if version not in (1, 2) or (width, height, rate) != (512, 342, 60):
        raise Damaged(f"format {version}, {width} x {height} at {rate}")
    return version, name.decode("latin-1"), src


def read_bodies(version, src):
    """The unpacked bodies of the blocks, in order."""
    inflater = zlib.decompressobj()
    bodies = []
    while src.left() > 0:
        if version == 1:
            size, packed_size = src.little(4), src.little(4)
        else:
            size, packed_size = src.varint(), src.varint()
        crc = src.little(4)
        packed = src.take(packed_size)
        if version >= 2:
            packed += FLUSH_TAIL
        body = inflater.decompress(packed)
        if len(body) != size or zlib.crc32(body) != crc:
            raise Damaged(f"block {len(bodies) + 1}")
        bodies.append(body)
    return bodies


class Walker:
    """Decodes records of one body; the tick and the pointer carry over between bodies."""

    def __init__(self):
        self.tick, self.h, self.v = 0, 0, 0

    def decode(self, src):
        """One record from src: (name, is a repeat)."""
        tag = src.take(1)[0]
        kind, arg = tag & 15, tag >> 4
        if arg == 15:
            arg += src.varint()
        if kind == 0:
            src.take(8)
            self.tick = 0
            return "clock"
        if kind == 1:
            step = unzigzag(arg)
            if step < 0:
                raise Damaged("the clock goes back")
            self.tick += step
            return "now"
        if kind in (2, 14):
            if arg & 2:
                self.h += unzigzag(src.varint())
                self.v += unzigzag(src.varint())
            return "mouse" if kind == 2 else "pointer"
        if kind == 4:
            src.varint(), src.varint()
            return "event"
        if kind == 8:
            if arg == 1:
                src.take(src.varint())
            return "readFile"
        if kind == 13:
            src.take(4)
            return "check"
        if kind == 11:
            return "quit" if arg == 0 else "host-end"
        names = {3: "event", 5: "event", 6: "click", 7: "volume", 9: "writeFile", 10: "screenshot"}
        if kind not in names:
            raise Damaged(f"record kind {kind}")
        return names[kind]

    def walk(self, body, count):
        """Every record of the body, repeats decoded again, passed to count(name)."""
        src = Bytes(body)
        last_start = None
        while src.left() > 0:
            start = src.at
            if body[start] & 15 == 12:
                tag = src.take(1)[0]
                times = tag >> 4
                if times == 15:
                    times += src.varint()
                if last_start is None:
                    raise Damaged("a repeat with nothing before it")
                for _ in range(times + 1):
                    count(self.decode(Bytes(body, last_start)))
                last_start = None  # a repeat never follows a repeat
                continue
            count(self.decode(src))
            last_start = start


def describe(path):
    data = open(path, "rb").read()
    version, program, src = read_header(data)
    bodies = read_bodies(version, src)
    walker = Walker()
    seen = {}

    def count(name):
        if seen.get("quit") or seen.get("host-end"):
            raise Damaged("records after the end")
        seen[name] = seen.get(name, 0) + 1

    for body in bodies:
        walker.walk(body, count)
    records = sum(seen.values())
    marks = sum(seen.get(m, 0) for m in MARKS)
    end = "quit" if seen.get("quit") else "host" if seen.get("host-end") else "cut"
    return (f'format={version} program="{program}" blocks={len(bodies)} records={records} '
            f"calls={records - marks} marks={marks} shots={seen.get('screenshot', 0)} "
            f"checks={seen.get('check', 0)} pointers={seen.get('pointer', 0)} "
            f"ticks={walker.tick} end={end}")


def main():
    status = 0
    for path in sys.argv[1:]:
        try:
            print(f"{path}: {describe(path)}")
        except (Damaged, OSError, zlib.error) as error:
            print(f"{path}: error: {error}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
