"""Prints what Windows reads from a shortcut (.lnk, as MS-SHLLINK lays it out), one
field a line: its target (the link information's local path), its arguments and its
working folder.
  shortcut.py FILE.lnk"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, IS_UNICODE = 0x10, 0x20, 0x80


def c_string(data, at, unicode):
    if unicode:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("cp1252")


def main():
    data = open(sys.argv[1], "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit(f"{sys.argv[1]} is not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, _, _, local, _, suffix = struct.unpack_from("<7I", data, at)
        if header >= 0x24:
            local_unicode, suffix_unicode = struct.unpack_from("<2I", data, at + 28)
            target = c_string(data, at + local_unicode, True) + c_string(data, at + suffix_unicode, True)
        elif local:
            target = c_string(data, at + local, False) + c_string(data, at + suffix, False)
        at += size
    strings = {}
    for name, flag in (("name", HAS_NAME), ("relative", HAS_RELATIVE_PATH),
                       ("working", HAS_WORKING_DIR), ("arguments", HAS_ARGUMENTS)):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            text = data[at + 2:at + 2 + count * width]
            # Up to a NUL, as Windows reads it: Wine counts one in.
            strings[name] = text.decode("utf-16-le" if width == 2 else "cp1252").split("\0")[0]
            at += 2 + count * width
    print(f"target={target}")
    print(f"arguments={strings.get('arguments', '')}")
    print(f"working={strings.get('working', '')}")


if __name__ == "__main__":
    main()
