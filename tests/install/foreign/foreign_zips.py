#!/usr/bin/env python3
"""Payload zips made by other zip writers of the build machine, and damaged
copies of each, for the test that `ilbtool verify` and the copy step agree
on them (tests/install/ForeignZipTest.cpp).

    foreign_zips.py <out dir> <zip password>

Writers: Info-ZIP's zip (to a file, and to a pipe with "zip -", which
writes the sizes after the data), Python's zipfile (to a stream that cannot
seek: sizes only after the data and in the directory). (minizip's zips are
written by the test itself, with the 32-bit minizip of the Windows build:
the build machine's 64-bit minizip 1.1 encrypts wrongly.) Some forms no
writer here makes are derived from those by changing the bytes as another
writer would write them: the data descriptor without its signature, the
local header's sizes left zero, the local name or both names in another
letter case. The test makes the damaged copies of each.

Writes <name>.zip for every case, the contents, and cases.txt, one line per
case:
    <name> <stored name> <content file>
"""
import os
import struct
import subprocess
import sys
import zipfile

out, password = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
here = os.path.dirname(os.path.abspath(__file__))

# Contents: noise that deflate cannot shrink (writers store it) and text
# that it can.
NOISE = "0001noise.bin"
TEXT = "0002words.txt"
seed = 12345
noise = bytearray()
for _ in range(3000):
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    noise.append((seed >> 16) & 0xFF)
contents = {NOISE: bytes(noise), TEXT: b"the quick brown fox jumps over the lazy dog\r\n" * 200}
for name, data in contents.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

cases = []  # (case name, stored name, content file)


def run(args, stdout=None):
    subprocess.run(args, cwd=out, check=True, stdout=stdout)


def info_zip(case, member, options, pipe):
    path = os.path.join(out, case + ".zip")
    if os.path.exists(path):
        os.remove(path)
    if pipe:
        with open(path, "wb") as f:
            run(["zip", "-q", "-X"] + options + ["-", member], stdout=f)
    else:
        run(["zip", "-q", "-X"] + options + [path, member])
    cases.append((case, member, member))


def python_zip(case, member, method, seekable):
    path = os.path.join(out, case + ".zip")

    class Stream:  # a pipe: no tell, no seek
        def __init__(self, f):
            self.f = f

        def write(self, b):
            return self.f.write(b)

        def flush(self):
            self.f.flush()

    with open(path, "wb") as f:
        target = f if seekable else Stream(f)
        with zipfile.ZipFile(target, "w", method) as z:
            z.writestr(zipfile.ZipInfo(member, (2026, 12, 13, 14, 30, 0)), contents[member],
                       compress_type=method)
    cases.append((case, member, member))


# ---------------------------------------------------------------- the writers
info_zip("infozip-stored", NOISE, ["-P", password], False)
info_zip("infozip-deflated", TEXT, ["-P", password], False)
info_zip("infozip-plain-deflated", TEXT, [], False)
info_zip("infozip-pipe-stored", NOISE, ["-0", "-P", password], True)
info_zip("infozip-pipe-deflated", TEXT, ["-P", password], True)
info_zip("infozip-pipe-plain-stored", NOISE, ["-0"], True)
python_zip("python-stream-stored", NOISE, zipfile.ZIP_STORED, False)
python_zip("python-stream-deflated", TEXT, zipfile.ZIP_DEFLATED, False)
python_zip("python-file-stored", NOISE, zipfile.ZIP_STORED, True)


# ---------------------------------------------------------------- derived forms
def read(case):
    with open(os.path.join(out, case + ".zip"), "rb") as f:
        return bytearray(f.read())


def write(case, data, member):
    with open(os.path.join(out, case + ".zip"), "wb") as f:
        f.write(data)
    cases.append((case, member, member))


def layout(z):
    """offsets of a one-member zip: data start, packed size, descriptor,
    central record, end record"""
    name_len, extra_len = struct.unpack_from("<HH", z, 26)
    data = 30 + name_len + extra_len
    end = z.rindex(b"PK\x05\x06")
    central = struct.unpack_from("<I", z, end + 16)[0]
    packed = struct.unpack_from("<I", z, central + 20)[0]
    return data, packed, data + packed, central, end


def drop_descriptor_signature(case, member):
    z = read(case)
    data, packed, desc, central, end = layout(z)
    assert z[desc:desc + 4] == b"PK\x07\x08", case
    del z[desc:desc + 4]
    struct.pack_into("<I", z, end - 4 + 16, central - 4)
    write(case + "-unsigned", z, member)


def zero_local_sizes(case, member):
    z = read(case)
    assert struct.unpack_from("<H", z, 6)[0] & 8, case
    struct.pack_into("<III", z, 14, 0, 0, 0)
    write(case + "-central-sizes", z, member)


def local_name_case(case, member):
    z = read(case)
    name_len = struct.unpack_from("<H", z, 26)[0]
    z[30:30 + name_len] = bytes(z[30:30 + name_len]).upper()
    write(case + "-local-upper", z, member)


def central_name_case(case, member):
    z = read(case)
    data, packed, desc, central, end = layout(z)
    name_len = struct.unpack_from("<H", z, central + 28)[0]
    at = central + 46
    z[at:at + name_len] = bytes(z[at:at + name_len]).upper()
    z[30:30 + name_len] = bytes(z[30:30 + name_len]).upper()
    write(case + "-both-upper", z, member)


drop_descriptor_signature("infozip-pipe-stored", NOISE)
drop_descriptor_signature("python-stream-stored", NOISE)
drop_descriptor_signature("python-stream-deflated", TEXT)
zero_local_sizes("infozip-pipe-stored", NOISE)
zero_local_sizes("infozip-pipe-deflated", TEXT)
local_name_case("infozip-pipe-stored", NOISE)
central_name_case("infozip-deflated", TEXT)

with open(os.path.join(out, "cases.txt"), "w") as f:
    for c in cases:
        f.write(" ".join(c) + "\n")
