#!/usr/bin/env python3
"""Writes ../Notify.wav, the sound the runner plays after it has performed due events: a soft
two-note chime (E6 then A6) of about half a second, 22050 Hz, 16-bit mono PCM. Each note is a
sine with a little of its octave for a bell-like colour, a 5 ms rise against clicks and an
exponential fall. Deterministic, so the checked-in file is exactly what this script writes."""
import math
import os
import struct

RATE = 22050
PEAK = 0.6  # of full scale: loud enough to notice, far from clipping

NOTES = [  # (start s, frequency Hz, length s)
    (0.00, 1318.51, 0.30),
    (0.16, 1760.00, 0.40),
]
LENGTH = 0.58

def sample(t):
    value = 0.0
    for start, freq, length in NOTES:
        local = t - start
        if local < 0 or local > length:
            continue
        rise = min(1.0, local / 0.005)
        fall = math.exp(-local * 9.0) * (1.0 - local / length) ** 0.5
        tone = math.sin(2 * math.pi * freq * local) + 0.25 * math.sin(4 * math.pi * freq * local)
        value += rise * fall * tone / 1.25
    return value

def main():
    count = int(RATE * LENGTH)
    frames = bytearray()
    for i in range(count):
        v = max(-1.0, min(1.0, sample(i / RATE) * PEAK))
        frames += struct.pack("<h", int(round(v * 32767)))
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(frames))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Notify.wav")
    with open(path, "wb") as out:
        out.write(header + frames)

if __name__ == "__main__":
    main()
