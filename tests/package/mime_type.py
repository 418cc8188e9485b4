#!/usr/bin/python3
"""mime_type.py XML RECORDING — the shared-mime-info definition of the recordings' type:
application/x-kiv-tesmarok-replay, by the name *.ktreplay and by a magic that the kept
RECORDING starts with."""
import sys
import xml.etree.ElementTree as ElementTree

NS = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
kind = ElementTree.parse(sys.argv[1]).getroot().find("m:mime-type", NS)
faults = []
if kind is None or kind.get("type") != "application/x-kiv-tesmarok-replay":
    sys.exit(f"{sys.argv[1]}: no type application/x-kiv-tesmarok-replay")
if [g.get("pattern") for g in kind.findall("m:glob", NS)] != ["*.ktreplay"]:
    faults.append("the name is not *.ktreplay")
match = kind.find("m:magic/m:match", NS)
with open(sys.argv[2], "rb") as recording:
    start = recording.read(64)
if match is None or match.get("type") != "string":
    faults.append("no magic string")
else:
    offset, value = int(match.get("offset")), match.get("value").encode()
    if start[offset:offset + len(value)] != value:
        faults.append(f"the magic {value!r} at {offset} is not the recording's")
print("\n".join(faults))
sys.exit(1 if faults else 0)
