#!/usr/bin/env python3
"""Writes the program's chime, "cabinbong": two soft bell tones, high then low, as a 16-bit mono
AIFF file. The sound is computed here from its notes, so the build makes it from nothing."""

import math
import struct
import sys

RATE = 22050
# (start in seconds, frequency in Hz, loudness): a high tone, then a lower one a third below.
NOTES = [(0.0, 659.25, 0.55), (0.45, 523.25, 0.55)]
LENGTH = 1.9  # seconds
DECAY = 2.6   # per second
PARTIALS = [(1.0, 1.0), (2.0, 0.25), (3.0, 0.08)]  # overtones of a struck bell bar


def sample(t):
    value = 0.0
    for start, frequency, loudness in NOTES:
        if t < start:
            continue
        age = t - start
        attack = min(1.0, age / 0.004)
        envelope = attack * math.exp(-DECAY * age) * loudness
        for multiple, weight in PARTIALS:
            value += envelope * weight * math.sin(2 * math.pi * frequency * multiple * age)
    return max(-1.0, min(1.0, value))


def extended(value):
    """The 80-bit IEEE extended float that AIFF uses for the sample rate."""
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value / 2 ** exponent * (1 << 63))
    return struct.pack('>HQ', exponent + 16383, mantissa)


def main(path):
    frames = int(RATE * LENGTH)
    data = b''.join(struct.pack('>h', int(sample(i / RATE) * 32000)) for i in range(frames))
    common = struct.pack('>hIh', 1, frames, 16) + extended(RATE)
    sound = struct.pack('>II', 0, 0) + data
    chunks = (b'COMM' + struct.pack('>I', len(common)) + common +
              b'SSND' + struct.pack('>I', len(sound)) + sound)
    with open(path, 'wb') as out:
        out.write(b'FORM' + struct.pack('>I', 4 + len(chunks)) + b'AIFF' + chunks)


if __name__ == '__main__':
    main(sys.argv[1])
