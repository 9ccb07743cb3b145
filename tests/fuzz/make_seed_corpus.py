#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/ beside this script.

Recordings as the recorder writes them (and ones with control characters in
their texts), profile collections and play lists, and FAT32 volumes whose
first sectors hold everything the mount reads. Run it again after changing it;
the files it writes are kept in the tree.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def text(value, width):
    raw = value if isinstance(value, bytes) else value.encode("latin-1")
    return raw[:width].ljust(width, b"\0")


def recording(block_size=244, firmware="UM2400   V1.05", date="240315123456",
              gps_time="123456.00", lon="01131.000,E", lat="4807.038,N",
              name="R001.WAV", samples=64):
    block = bytearray(max(block_size, 244))
    struct.pack_into("<I", block, 0, block_size)
    block[68:100] = text(gps_time, 32)
    block[100:132] = text(lon, 32)
    block[132:164] = text(lat, 32)
    block[164:180] = text(name, 16)
    block[180:196] = text(date, 16)
    block[196:244] = text(firmware, 48)
    block = bytes(block[:block_size]) if block_size >= 244 else bytes(block[:block_size])
    data = block + bytes((0x80 + i % 0x7F) for i in range(samples))
    rate = 384000
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    return header + data


def recorder_corpus(out):
    put(f"{out}/block-244.wav", recording())
    put(f"{out}/block-176-v1.wav", recording(block_size=176, firmware="UM2400   V1.02"))
    put(f"{out}/block-300.wav", recording(block_size=300))
    put(f"{out}/um120.wav", recording(block_size=300, firmware="UM120 V3"))
    put(f"{out}/date-with-colons.wav", recording(date="24:03:15 12:34"))
    put(f"{out}/control-characters.wav",
        recording(name=b"\x1b]0;x\x07.WAV", gps_time=b"12\r\n34", lat=b"48\xb007.038 N\x9b2J"))
    put(f"{out}/header-only.wav", recording()[:44])
    put(f"{out}/short-block.wav", recording()[:44 + 70])


def profile(name, sampling=4, pre=6, post=6):
    p = bytearray(32)
    p[0:10] = text(name, 10)
    p[10], p[11], p[12], p[13] = 1, 0, 1, 0
    p[16], p[17], p[18], p[19], p[20] = 1, pre, post, 0, 0
    p[24], p[25], p[28], p[29], p[31] = sampling, 1, 0, 1, 3
    return bytes(p)


def profile_corpus(out):
    put(f"{out}/two-profiles.kvprof", profile("BATS") + profile("NIGHT", 13, 1, 13))
    put(f"{out}/ten-profiles.kvprof", b"".join(profile(f"P{i}", i, i % 13, i) for i in range(10)))
    put(f"{out}/empty-name-between.kvprof", profile("A") + profile("") + profile("C"))
    put(f"{out}/odd-values.kvspro", bytes([0x41] * 10) + bytes([255] * 22))
    put(f"{out}/wrong-length.kvprof", profile("X") + b"\0")
    put(f"{out}/play.LST", text("R001.WAV", 16) + text("R002.WAV", 16) + b"\0" * 16 +
        b"ABCDEFGHIJKLMNOP")


def boot_record(totsec=70000, spc=1, rsvd=32, fats=1, fatsz=8, hidd=0, rootclus=2,
                fsinfo=1, backup=6, label=b"KALVIRON   "):
    b = bytearray(512)
    b[0:3] = b"\xeb\x58\x90"
    b[3:11] = b"mkfs.fat"
    struct.pack_into("<HBHBHHBHHHII", b, 11, 512, spc, rsvd, fats, 0, 0, 0xF8, 0, 63, 255,
                     hidd, totsec)
    struct.pack_into("<IHHIHH", b, 36, fatsz, 0, 0, rootclus, fsinfo, backup)
    struct.pack_into("<II", b, 52, 0xFFFFFFFF, 0xFFFFFFFF)
    b[64], b[66] = 0x80, 0x29
    b[67:71] = b"\x12\x34\x56\x78"
    b[71:82] = label
    b[82:90] = b"FAT32   "
    b[510:512] = b"\x55\xaa"
    return bytes(b)


def fsinfo_sector(free=0xFFFFFFFF, nxt=0xFFFFFFFF):
    s = bytearray(512)
    struct.pack_into("<I", s, 0, 0x41615252)
    struct.pack_into("<I", s, 484, 0x61417272)
    struct.pack_into("<II", s, 488, free, nxt)
    struct.pack_into("<I", s, 508, 0xAA550000)
    return bytes(s)


def volume(boot, fsinfo, rsvd=32, fatsz=8, fats=1, spc=1, rootclus=2):
    sectors = [bytes(512)] * (rsvd + fats * fatsz + 1)
    sectors[0] = boot
    sectors[1] = fsinfo
    sectors[6] = boot
    sectors[7] = fsinfo
    fat = bytearray(512)
    struct.pack_into("<III", fat, 0, 0x0FFFFFF8, 0x0FFFFFFF, 0x0FFFFFFF)
    for k in range(fats):
        sectors[rsvd + k * fatsz] = bytes(fat)
    root = bytearray(512)
    root[0:11] = b"KALVIRON   "
    root[11] = 0x08
    sectors[rsvd + fats * fatsz + (rootclus - 2) * spc] = bytes(root)
    return b"".join(sectors)


def mbr(start=2048, count=129024, kind=0x0C):
    s = bytearray(512)
    s[446 + 4] = kind
    struct.pack_into("<II", s, 446 + 8, start, count)
    s[510:512] = b"\x55\xaa"
    return bytes(s)


def boot_corpus(out):
    put(f"{out}/fat32-counted.img", volume(boot_record(), fsinfo_sector()))
    put(f"{out}/fat32-known-free.img", volume(boot_record(), fsinfo_sector(69000, 3)))
    put(f"{out}/fat32-two-fats.img",
        volume(boot_record(fats=2), fsinfo_sector(69000, 3), fats=2))
    put(f"{out}/fat32-reserved-room.img",
        boot_record(rsvd=4700, hidd=0) + fsinfo_sector(69000, 3))
    put(f"{out}/fat32-hiddsec-4095.img",
        boot_record(rsvd=600, hidd=4095, spc=8, totsec=600000) + fsinfo_sector(69000, 3))
    put(f"{out}/fat32-few-clusters.img", boot_record(totsec=20000) + fsinfo_sector())
    put(f"{out}/fat32-hiddsec-4096.img", boot_record(hidd=4096) + fsinfo_sector())
    put(f"{out}/mbr-partition-2048.img", mbr())
    put(f"{out}/mbr-no-fat.img", mbr(kind=0x83))
    put(f"{out}/zero-sector.img", bytes(512))


if __name__ == "__main__":
    recorder_corpus(os.path.join(HERE, "corpus", "recorder_file_fuzz"))
    profile_corpus(os.path.join(HERE, "corpus", "profile_file_fuzz"))
    boot_corpus(os.path.join(HERE, "corpus", "boot_record_fuzz"))
