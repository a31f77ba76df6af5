#!/usr/bin/env python3
"""Writes the small seed files of fuzz/corpus/. Run from the fuzz folder;
the seeds are committed, so this is only needed to change them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def field(text, n):
    return text[:n].ljust(n, b"\0")


def fixed_part(version, entries):
    b = field(b"RPG DATA", 30) + field(version, 5)
    for i in range(entries):
        b += struct.pack("<II", 50 | (10 << 16), 0xA0) + b"m%d.mid\n" % i
    b += struct.pack("<III", 5, 12, 14) + field("ｺﾞｰﾙﾄﾞ".encode("cp932"), 21)
    b += struct.pack("<II", 20, 30 | (3 << 16))
    for h in range(8):
        hero = bytearray(933)
        struct.pack_into("<II", hero, 0, h, h & 1)
        hero[8:28] = field(b"Hero%d" % h, 20)
        struct.pack_into("<10i", hero, 0x1C, 1, 30, 10, 5, 6, 7, 8, 9, 10, 11)
        for i in range(0x44, 0x238):
            hero[i] = i % 5
        hero[0x2D8:0x2DD] = b"\xff" * 5
        b += bytes(hero)
    b += struct.pack("<100H", *([1, 2] + [0] * 98))
    b += struct.pack("<IIII", 500, 1, 2, 3)
    return b


def map_entry(number, kind, w, h, tiles, events):
    b = struct.pack("<I", number)
    b += field(b"Map%d" % number, 21) + struct.pack("<IIiiHHiHHIii", 0, kind, 0, 0, w, h,
                                                      -1, 0, 0, 0, -1, -1)
    b += struct.pack("<10H", (20 << 9) | 1, *([0] * 9))
    if kind == 2:
        return b
    b += b"tileA\ntileB\ntileC\ntileD\n"
    b += struct.pack("<%dH" % len(tiles), *tiles)
    b += struct.pack("<%dH" % len(events), *events)
    return b


put("project", "current-with-maps",
    fixed_part(b"0.96", 12)
    + map_entry(1, 0, 4, 3, [(11 << 10) | 0x101], [0x8004, 3, 0x8005])
    + map_entry(2, 2, 2, 2, [], [])
    + map_entry(3, 1, 8, 8, [0xFC00 | 7], [0xFFFF]))
put("project", "older-version", fixed_part(b"0.85", 11) + map_entry(0, 0, 1, 1, [2], [0x8000]))

battler = bytearray(184)
struct.pack_into("<15h", battler, 0, *range(1, 16))
struct.pack_into("<iihH", battler, 0x1E, 10, 20, 0x3205, 0)
battler[0x2C:0x41] = field(b"Slime", 21)
put("database", "chara", b"\0" + bytes(battler) * 2 + b"\x01\x02")
item = struct.pack("<hhhh", 10, 6, 30, 0xFF) + field(b"Herb", 20)
put("database", "item", b"\x01" + item * 100)
magic = struct.pack("<hhhh", 11, 0, 5, 20) + field(b"Heal", 20)
put("database", "magic", b"\x02" + magic * 3)
party = struct.pack("<HHi", 1, 0, 2) + b"".join(struct.pack("<iii", s, 100 * s, 50) for s in range(10))
put("database", "eparty", b"\x03" + party * 2)


def picture(w, h, seed):
    return struct.pack("<HH", w, h) + bytes((seed + i) & 0xFF for i in range(w * h)) + \
        bytes((seed ^ i) & 0xFF for i in range(1024))


put("monstpic", "three", picture(8, 4, 1) + picture(8, 4, 2) + picture(4, 2, 3))
put("monstpic", "cut", picture(4, 4, 9) + b"\x10\x00\x10")

lines = [b"text%d" % n for n in range(150)]
lines[0] = b"cr\r"
lines[1] = b"x" * 254
lines[2] = b""
lines[3] = "モンスター".encode("cp932")
put("strings", "full", b"".join(l + b"\n" for l in lines))
put("strings", "short", b"a\nb\r\n" + b"y" * 255 + b"\nend")
put("tileattr", "full", bytes(i % 14 for i in range(256)))
put("tileattr", "short", bytes(range(10)))


def save_character(base, route_length=0, route_reference=0):
    b = struct.pack("<6i", *range(base, base + 6)) + struct.pack("<H", base + 100)
    b += struct.pack("<16i", *range(base + 6, base + 22))
    return b + struct.pack("<5i", route_length, 2, 0, 1, route_reference)


def save_file(slots, riding, records, heroes):
    b = struct.pack("<i", 3)
    for event, map_number, reference in slots + [(0, 0, 0)] * (10 - len(slots)):
        b += struct.pack("<HII", event, map_number, reference)
    b += struct.pack("<I", riding) + b"".join(records)
    b += struct.pack("<ii", len(heroes), len(heroes)) + bytes(heroes).ljust(8, b"\0")
    b += b"".join(save_character(1000 * (h + 1)) for h in range(8))
    party = bytearray(4416)
    struct.pack_into("<i", party, 12, min(len(heroes), 4))
    for i in range(8):
        party[48 + 184 * i] = 1
        party[48 + 184 * i + 0xAF] = i
    party[1524:1564] = b"\xff" * 40
    party[1564 + 7] = 1
    struct.pack_into("<i", party, 2408, 500)
    b += bytes(party) + struct.pack("<100h", *([3] + [0] * 99)) + struct.pack("<i", 500)
    b += bytes(128)
    for i in range(12):
        b += struct.pack("<III", 0, 50 | (10 << 16), 0xA0) + b"m%d.mid\n" % i
    b += struct.pack("<III", 0, 50 | (10 << 16), 0xA0) + "演奏停止".encode("cp932") + b"\n"
    b += struct.pack("<III", 5, 12, 14) + bytes([100, 100, 100, 0])
    b += b"".join(bytes([i, i, i, 0]) for i in range(256))
    b += struct.pack("<100h", *([2, 4] + [0] * 98)) + struct.pack("<hhi", 0, 2, 0)
    return b


def save_event_character(base, route, page_routes):
    b = save_character(base, len(route), 0x100 if route else 0)
    b += struct.pack("<Iib", 0, 0, 1) + bytes(range(88)) + bytes(16) + bytes(route)
    return b + b"".join(bytes([len(r)]) + bytes(r) for r in page_routes)


put("save", "on-foot", save_file([], 0, [], [0, 2]))
put("save", "riding", save_file(
    [(12, 3, 1), (0, 0, 0), (30, 8, 1)], 1,
    [save_event_character(10, [1, 1, 2], [[0, 3], [], [9], []]),
     save_event_character(20, [], [[], [], [], []])], [1]))
