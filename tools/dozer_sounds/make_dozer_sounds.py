#!/usr/bin/env python3
"""Writes the dozer's engine and blade sounds as small mono WAV files.

The sounds are synthesised (harmonic rumbles, sweeps and seeded noise), so every run
writes the same bytes. Loops hold a whole number of cycles of every partial, so they
repeat without a click.

    python3 tools/dozer_sounds/make_dozer_sounds.py [output folder]

The default output folder is assets/Resources/Dozer/Sounds next to this repository's tools.
"""

import math
import struct
import sys
from pathlib import Path

RATE = 11025


class Noise:
    """A small linear congruential generator: the same noise on every platform."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 0x80000000 - 1.0


def smoothed_noise(seed, count, smoothing):
    noise, out, value = Noise(seed), [], 0.0
    for _ in range(count):
        value += (noise.next() - value) * smoothing
        out.append(value)
    return out


def rumble(seconds, base, partials, noise_level, seed, pulse_depth=0.0):
    """A loop: harmonics of `base` (whole cycles in `seconds`) with a firing pulse and grit."""
    count = int(RATE * seconds)
    grit = smoothed_noise(seed, count, 0.2)
    out = []
    for i in range(count):
        t = i / RATE
        value = sum(amp * math.sin(2 * math.pi * base * k * t) for k, amp in partials)
        pulse = 1.0 - pulse_depth * (0.5 + 0.5 * math.cos(2 * math.pi * base * 0.5 * t))
        out.append(value * pulse + noise_level * grit[i])
    # Fade the noise seam: blend the last few milliseconds into the first.
    seam = int(RATE * 0.01)
    for i in range(seam):
        w = i / seam
        out[count - seam + i] = out[count - seam + i] * (1 - w) + out[i] * w
    return out


def sweep(seconds, start_hz, end_hz, partials, noise_level, seed, attack, release):
    """A one-shot whose pitch glides from start_hz to end_hz, with an envelope."""
    count = int(RATE * seconds)
    grit = smoothed_noise(seed, count, 0.3)
    out, phase = [], 0.0
    for i in range(count):
        t = i / RATE
        f = start_hz + (end_hz - start_hz) * (t / seconds)
        phase += 2 * math.pi * f / RATE
        value = sum(amp * math.sin(phase * k) for k, amp in partials)
        envelope = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append((value + noise_level * grit[i]) * envelope)
    return out


def write_wav(path, samples, peak=0.7):
    top = max(abs(s) for s in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(round(s / top * peak * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(frames))
    path.write_bytes(header + frames)


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "Resources" / "Dozer" / "Sounds"
    folder.mkdir(parents=True, exist_ok=True)
    sounds = {
        # Drive loop: the audio source raises its pitch with the track input.
        "EngineDrive": rumble(1.0, 40, [(1, 1.0), (2, 0.6), (3, 0.35), (5, 0.15)], 0.25, 11, 0.4),
        "EngineIdle": rumble(1.0, 24, [(1, 1.0), (2, 0.5), (4, 0.2)], 0.15, 23, 0.7),
        "DriveStart": sweep(0.6, 30, 70, [(1, 1.0), (2, 0.5), (3, 0.3)], 0.3, 37, 0.05, 0.2),
        "DriveEnd": sweep(0.5, 60, 25, [(1, 1.0), (2, 0.4)], 0.25, 41, 0.02, 0.3),
        "BladeMove": sweep(0.8, 320, 480, [(1, 0.6), (2, 0.3)], 0.5, 53, 0.05, 0.25),
        "BladeStuck": rumble(1.0, 90, [(1, 0.7), (2, 0.5), (3, 0.3)], 0.6, 67, 0.2),
    }
    for name, samples in sounds.items():
        write_wav(folder / f"{name}.wav", samples)
        print(f"{folder / name}.wav: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
