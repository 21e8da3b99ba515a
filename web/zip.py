#!/usr/bin/env python3
"""zip.py ZIP FILE...: writes ZIP of the FILEs, each under its own name, as
the same bytes whoever makes it, wherever and whenever: every member is
stamped with SOURCE_DATE_EPOCH (the newest file's time where it is unset) as
UTC, has mode 644 and no owner or extra field."""

import os
import sys
import time
import zipfile

DOS_EPOCH = 315532800  # 1980-01-01, the earliest time a zip member can have


def main(argv):
    if len(argv) < 3:
        print("usage: zip.py ZIP FILE...", file=sys.stderr)
        return 2
    files = argv[2:]
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        seconds = max(int(os.stat(name).st_mtime) for name in files)
    elif epoch.isdigit():
        seconds = int(epoch)
    else:
        print(f"zip.py: SOURCE_DATE_EPOCH is {epoch!r}, not a number of seconds", file=sys.stderr)
        return 2
    stamp = time.gmtime(max(seconds, DOS_EPOCH))[:6]
    with zipfile.ZipFile(argv[1], "w") as archive:
        for name in files:
            member = zipfile.ZipInfo(os.path.basename(name), stamp)
            member.create_system = 3  # Unix, so that the mode below is read
            member.external_attr = 0o100644 << 16
            with open(name, "rb") as data:
                archive.writestr(member, data.read(), zipfile.ZIP_DEFLATED, 9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
