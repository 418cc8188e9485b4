"""recording.py — a kept recording as the program built from this source would make it
now: its header names this source's version (the score server verifies only its own) and,
when asked, another start time, which is for people, not the game; the header's checksum
follows. The play, in the blocks after the header, stays byte for byte the same.

  sys.path.insert(0, "<source>/tests/tools"); from recording import current"""
import os, re, zlib

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def program():
    """The name and version the replay header carries, from project(VERSION)."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        version = re.search(r"^project\(KivTesmarok VERSION ([0-9.]+) ", f.read(), re.M).group(1)
    return "kiv-tesmarok " + version


def current(file, start=None):
    """The file with this version's name in its header (and the start time, if given)."""
    length = int.from_bytes(file[10:12], "little")
    screen = file[12:18]  # width, height, ticks per second
    began = file[18:26] if start is None else start.to_bytes(8, "little", signed=True)
    name = program().encode()
    facts = screen + began + bytes([len(name)]) + name
    head = file[:10] + len(facts).to_bytes(2, "little") + facts
    return head + zlib.crc32(head).to_bytes(4, "little") + file[12 + length + 4 :]
