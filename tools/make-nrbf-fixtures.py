#!/usr/bin/env python3
"""Writes our own save-file fixtures to tests/fixtures/nrbf/ours/.

The reference files next to that folder were written by the runtime's own serializer.
These are laid out by hand: valid messages that use freedoms of the format the reference
files do not show (other ids, other record orders, inline records, repeated-class records,
records without member types, extra records), and broken ones that a reader must reject
cleanly. Run it from the repository root; it checks itself against progressed.bin.
"""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
REF = os.path.join(ROOT, "tests", "fixtures", "nrbf")
OUT = os.path.join(REF, "ours")

LIB = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
LIST = ("System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
        "Culture=neutral, PublicKeyToken=b77a5c561934e089]]")

PRIM, STRING, OBJECT, SYSCLASS, CLASS, OBJARRAY, STRARRAY, PRIMARRAY = range(8)
BOOL, INT32, INT64, DATETIME = 1, 8, 9, 13


def i32(v):
    return struct.pack("<i", v)


def u64(v):
    return struct.pack("<Q", v)


def lps(s, length=None):
    b = s.encode()
    n = len(b) if length is None else length
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            break
    return bytes(out) + b


def header(root=1, major=1):
    return b"\x00" + i32(root) + i32(-1) + i32(major) + i32(0)


def library(lid, name=LIB):
    return b"\x0c" + i32(lid) + lps(name)


def ref(oid):
    return b"\x09" + i32(oid)


NULL = b"\x0a"
END = b"\x0b"


def int_array(oid, values, length=None):
    n = len(values) if length is None else length
    return b"\x0f" + i32(oid) + i32(n) + bytes([INT32]) + b"".join(i32(v) for v in values)


def class_record(oid, name, members, lib, typed=True, system=False):
    """members: list of (name, binary type, additional info bytes). Values follow separately."""
    kind = (4 if system else 5) if typed else (2 if system else 3)
    out = bytes([kind]) + i32(oid) + lps(name) + i32(len(members))
    out += b"".join(lps(m[0]) for m in members)
    if typed:
        out += bytes(m[1] for m in members) + b"".join(m[2] for m in members)
    if not system:
        out += i32(lib)
    return out


def class_with_id(oid, metadata):
    return b"\x01" + i32(oid) + i32(metadata)


def cls(name, lib):
    return lps(name) + i32(lib)


def gamesaves_members(lib):
    return [("levelState", CLASS, cls("Client.Systems.LevelState", lib)),
            ("gameStats", CLASS, cls("Client.GameStats", lib)),
            ("skinService", CLASS, cls("Client.SkinService", lib)),
            ("moneyService", CLASS, cls("Client.MoneyService", lib))]


LEVEL_MEMBERS = [("levelSeq", PRIMARRAY, bytes([INT32])), ("currentLevel", PRIM, bytes([INT32]))]
STATS_MEMBERS = [("coins", PRIM, bytes([INT32])), ("isVibroActive", PRIM, bytes([BOOL])),
                 ("tutorial1DateTime", PRIM, bytes([DATETIME]))]
SKIN_MEMBERS = [("openHats", SYSCLASS, lps(LIST)), ("currentHatId", PRIM, bytes([INT32]))]
MONEY_MEMBERS = [("isDirty", PRIM, bytes([BOOL])), ("_amount", PRIM, bytes([INT32]))]
LIST_MEMBERS = [("_items", PRIMARRAY, bytes([INT32])), ("_size", PRIM, bytes([INT32])),
                ("_version", PRIM, bytes([INT32]))]

# The values of progressed.bin.
UTC_2024 = 0x48DC6D9B48E39280
STATS_VALUES = i32(12) + b"\x00" + u64(UTC_2024)
MONEY_VALUES = b"\x01" + i32(1234)
LEVEL_SEQ = [3, 1, 4, 1, 5]
ITEMS = [0, 3, 2, 0]


def progressed(typed=True, skin_ref=5, level_ref=7, current_level_record=None, stats=None):
    """progressed.bin rebuilt; the keyword arguments break it in one place."""
    lib = 2
    out = header() + library(lib)
    out += class_record(1, "Client.GameSaves", gamesaves_members(lib), lib, typed)
    out += ref(3) + ref(4) + ref(skin_ref) + ref(6)
    level_members = LEVEL_MEMBERS if current_level_record is None else current_level_record[0]
    out += class_record(3, "Client.Systems.LevelState", level_members, lib, typed)
    out += ref(level_ref) + (i32(27) if current_level_record is None else current_level_record[1])
    stats_members, stats_values = stats if stats else (STATS_MEMBERS, STATS_VALUES)
    out += class_record(4, "Client.GameStats", stats_members, lib, typed) + stats_values
    out += class_record(5, "Client.SkinService", SKIN_MEMBERS, lib, typed) + ref(8) + i32(3)
    out += class_record(6, "Client.MoneyService", MONEY_MEMBERS, lib, typed) + MONEY_VALUES
    out += int_array(7, LEVEL_SEQ)
    out += class_record(8, LIST, LIST_MEMBERS, lib, typed, system=True) + ref(9) + i32(3) + i32(3)
    out += int_array(9, ITEMS)
    return out + END


def reordered():
    """Other ids, the root last, children before parents, a second library in between."""
    out = header(root=900) + library(41)
    out += int_array(12, ITEMS)
    out += class_record(77, "Client.MoneyService", MONEY_MEMBERS, 41) + MONEY_VALUES
    out += class_record(300, LIST, LIST_MEMBERS, 0, system=True) + ref(12) + i32(3) + i32(3)
    out += library(42, "Other.Library, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null")
    out += class_record(5000, "Client.SkinService", SKIN_MEMBERS, 41) + ref(300) + i32(3)
    out += class_record(65, "Client.GameStats", STATS_MEMBERS, 41) + STATS_VALUES
    out += class_record(2, "Client.Systems.LevelState", LEVEL_MEMBERS, 41) + ref(1000) + i32(27)
    out += class_record(900, "Client.GameSaves", gamesaves_members(41), 41)
    out += ref(2) + ref(65) + ref(5000) + ref(77)
    out += int_array(1000, LEVEL_SEQ)
    return out + END


def inline():
    """Member objects written inline as the member values, a library record inline too."""
    out = header()
    out += library(2)
    out += class_record(1, "Client.GameSaves", gamesaves_members(2), 2)
    out += class_record(3, "Client.Systems.LevelState", LEVEL_MEMBERS, 2) + int_array(4, LEVEL_SEQ) + i32(27)
    out += class_record(5, "Client.GameStats", STATS_MEMBERS, 2) + STATS_VALUES
    out += class_record(6, "Client.SkinService", SKIN_MEMBERS, 2)
    out += library(99, "Unused, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")
    out += class_record(7, LIST, LIST_MEMBERS, 0, system=True) + int_array(8, ITEMS) + i32(3) + i32(3)
    out += i32(3)
    out += ref(10)
    out += class_record(10, "Client.MoneyService", MONEY_MEMBERS, 2) + MONEY_VALUES
    return out + END


def repeated_class():
    """moneyService as a short record borrowing the member types of an earlier, unreferenced one."""
    out = header() + library(2)
    out += class_record(20, "Client.MoneyService", MONEY_MEMBERS, 2) + b"\x00" + i32(7)
    out += class_record(1, "Client.GameSaves", gamesaves_members(2), 2) + ref(3) + ref(4) + ref(5) + ref(6)
    out += class_record(3, "Client.Systems.LevelState", LEVEL_MEMBERS, 2) + ref(7) + i32(27)
    out += class_record(4, "Client.GameStats", STATS_MEMBERS, 2) + STATS_VALUES
    out += class_record(5, "Client.SkinService", SKIN_MEMBERS, 2) + ref(8) + i32(3)
    out += class_with_id(6, 20) + MONEY_VALUES
    out += int_array(7, LEVEL_SEQ)
    out += class_record(8, LIST, LIST_MEMBERS, 0, system=True) + ref(9) + i32(3) + i32(3)
    out += int_array(9, ITEMS)
    return out + END


def shared_array():
    """levelSeq and the list's backing array are one object, referenced twice."""
    out = header() + library(2)
    out += class_record(1, "Client.GameSaves", gamesaves_members(2), 2) + ref(3) + ref(4) + ref(5) + ref(6)
    out += class_record(3, "Client.Systems.LevelState", LEVEL_MEMBERS, 2) + ref(9) + i32(27)
    out += class_record(4, "Client.GameStats", STATS_MEMBERS, 2) + STATS_VALUES
    out += class_record(5, "Client.SkinService", SKIN_MEMBERS, 2) + ref(8) + i32(3)
    out += class_record(6, "Client.MoneyService", MONEY_MEMBERS, 2) + MONEY_VALUES
    out += class_record(8, LIST, LIST_MEMBERS, 0, system=True) + ref(9) + i32(3) + i32(3)
    out += int_array(9, ITEMS)
    return out + END


def extra_records():
    """progressed with levelSeq as the general array record and records the game never
    writes: strings, object arrays with null runs, a typed primitive, a 2x3 array."""
    out = header() + library(2)
    out += b"\x06" + i32(50) + lps("a stray string")
    out += b"\x10" + i32(51) + i32(300)  # object array of 300
    out += b"\x0d" + bytes([3])  # 3 nulls
    out += ref(50)
    out += b"\x08" + bytes([INT32]) + i32(-7)
    out += b"\x0e" + i32(294)  # 294 nulls
    out += b"\x06" + i32(52) + lps("inline")  # the last slot, written inline
    out += b"\x11" + i32(53) + i32(2) + ref(52) + NULL  # string array
    out += b"\x07" + i32(54) + b"\x02" + i32(2) + i32(2) + i32(3) + bytes([PRIM, INT32])
    out += b"".join(i32(v) for v in range(6))
    out += class_record(1, "Client.GameSaves", gamesaves_members(2), 2) + ref(3) + ref(4) + ref(5) + ref(6)
    out += class_record(3, "Client.Systems.LevelState", LEVEL_MEMBERS, 2) + ref(7) + i32(27)
    out += class_record(4, "Client.GameStats", STATS_MEMBERS, 2) + STATS_VALUES
    out += class_record(5, "Client.SkinService", SKIN_MEMBERS, 2) + ref(8) + i32(3)
    out += class_record(6, "Client.MoneyService", MONEY_MEMBERS, 2) + MONEY_VALUES
    # levelSeq as BinaryArray: single, rank 1, length 5, primitive Int32
    out += b"\x07" + i32(7) + b"\x00" + i32(1) + i32(5) + bytes([PRIM, INT32])
    out += b"".join(i32(v) for v in LEVEL_SEQ)
    out += class_record(8, LIST, LIST_MEMBERS, 0, system=True) + ref(9) + i32(3) + i32(3)
    out += int_array(9, ITEMS)
    return out + END


def deep_nesting(depth):
    """A chain of objects, each written inline as the member value of the one before."""
    out = header() + library(2)
    out += class_record(1, "Client.Chain", [("next", CLASS, cls("Client.Chain", 2))], 2)
    for i in range(depth):
        out += class_with_id(2 + i, 1)
    return out + NULL + END


def replace_once(data, old, new):
    assert data.count(old) == 1, (old, data.count(old))
    return data.replace(old, new)


def main():
    reference = open(os.path.join(REF, "progressed.bin"), "rb").read()
    good = progressed()
    if good != reference:
        sys.exit("the generator no longer rebuilds progressed.bin")
    os.makedirs(OUT, exist_ok=True)
    files = {
        # valid: they all hold the values of progressed.bin
        "reordered.bin": reordered(),
        "inline.bin": inline(),
        "repeated_class.bin": repeated_class(),
        "shared_array.bin": shared_array(),
        "extra_records.bin": extra_records(),
        "untyped.bin": progressed(typed=False),
        # valid as a .NET reader sees them: a member that is not in the file takes its
        # default, an integer in a wider integer type is taken when it fits
        "missing_member.bin": progressed(stats=(STATS_MEMBERS[1:], b"\x00" + u64(UTC_2024))),
        "wide_integer.bin": progressed(current_level_record=(
            [("levelSeq", PRIMARRAY, bytes([INT32])), ("currentLevel", PRIM, bytes([INT64]))],
            struct.pack("<q", 27))),
        # broken
        "bad_truncated.bin": good[:500],
        "bad_no_end.bin": good[:-1],
        "bad_header_version.bin": header(major=2) + good[17:],
        "bad_undefined_id.bin": progressed(skin_ref=99),
        "bad_undefined_root.bin": header(root=77) + good[17:],
        "bad_undefined_metadata.bin": replace_once(repeated_class(), class_with_id(6, 20), class_with_id(6, 21)),
        "bad_undefined_library.bin": replace_once(good, library(2), library(3)),
        "bad_duplicate_id.bin": progressed(level_ref=9).replace(int_array(7, LEVEL_SEQ), int_array(9, LEVEL_SEQ)),
        "bad_oversized_array.bin": replace_once(good, int_array(7, LEVEL_SEQ), int_array(7, LEVEL_SEQ, 0x7FFFFFFF)),
        "bad_oversized_string.bin": replace_once(good, lps("Client.GameStats") + i32(3),
                                                 lps("Client.GameStats", 0x0FFFFFFF) + i32(3)),
        "bad_oversized_count.bin": replace_once(good, lps("Client.GameStats") + i32(3),
                                                lps("Client.GameStats") + i32(0x7FFFFFFF)),
        "bad_deep_nesting.bin": deep_nesting(5000),
        "bad_wrong_type.bin": progressed(current_level_record=(
            [("levelSeq", PRIMARRAY, bytes([INT32])), ("currentLevel", PRIM, bytes([BOOL]))], b"\x01")),
        "bad_wrong_class.bin": replace_once(good, ref(3) + ref(4), ref(3) + ref(3)),
        "bad_wide_integer_overflow.bin": progressed(current_level_record=(
            [("levelSeq", PRIMARRAY, bytes([INT32])), ("currentLevel", PRIM, bytes([INT64]))],
            struct.pack("<q", 1 << 40))),
        "bad_list_size.bin": replace_once(good, ref(9) + i32(3) + i32(3), ref(9) + i32(9) + i32(3)),
        "bad_null_run_in_class.bin": replace_once(good, ref(3) + ref(4) + ref(5) + ref(6),
                                                  b"\x0d" + bytes([4])),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print(f"wrote {len(files)} files to {OUT}")


if __name__ == "__main__":
    main()
