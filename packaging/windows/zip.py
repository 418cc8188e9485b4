#!/usr/bin/python3
"""zip.py OUT.zip DIR — the zip of a folder, the folder's name at the top: its files in
the order of their names, each dated SOURCE_DATE_EPOCH (the last commit's; no earlier
than 1980, the format's first day) with the same attributes, so that two builds give the
same bytes. Standard library only."""
import os
import sys
import time
import zipfile


def main():
    out, folder = sys.argv[1], sys.argv[2].rstrip("/")
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
    stamp = time.gmtime(epoch)[:6]
    top = os.path.basename(folder)
    names = sorted(os.path.relpath(os.path.join(d, f), folder)
                   for d, _, files in os.walk(folder) for f in files)
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in names:
            entry = zipfile.ZipInfo(f"{top}/{name}".replace(os.sep, "/"), stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            entry.create_system = 0
            with open(os.path.join(folder, name), "rb") as f:
                z.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


main()
