#!/usr/bin/env python3
"""Writes the game's sounds as small mono WAV files, deterministically.

Everything is synthesised here (tones with envelopes, harmonics, filtered seeded noise,
little melodies), so the files are licence-clean and every run writes the same bytes.
Loops are built so that their last sample runs on into their first: events are mixed into a
circular buffer, and noise beds are cross-faded over the seam.

    python3 tools/sounds/make_sounds.py [--check] [output folder]

The default output folder is assets/Resources/Sounds. Files whose bytes are unchanged are not
rewritten. --check prints each file's length, peak and RMS and fails on a silent, clipped or
clicking sound.
"""

import math
import sys
from array import array
from pathlib import Path

RATE = 22050
TAU = 2.0 * math.pi


# ---------------------------------------------------------------- building blocks

class Noise:
    """A linear congruential generator: the same noise on every platform."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 0x80000000 - 1.0

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() * 0.5 + 0.5)


def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def mix_into(out, sound, start_seconds=0.0, gain=1.0, wrap=False):
    """Adds `sound` into `out` at a time; with `wrap` it runs on from the loop's start."""
    start = frames(start_seconds)
    n = len(out)
    for i, s in enumerate(sound):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        out[j] += s * gain
    return out


def tone(seconds, freq, partials=((1, 1.0),), vibrato=(0.0, 0.0), phase=0.0):
    """Harmonic tone; `freq` is a number or a function of time; vibrato is (rate Hz, depth)."""
    n = frames(seconds)
    out = [0.0] * n
    ph = phase
    vib_rate, vib_depth = vibrato
    constant = not callable(freq)
    for i in range(n):
        t = i / RATE
        f = freq if constant else freq(t)
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(TAU * vib_rate * t)
        ph += TAU * f / RATE
        out[i] = sum(a * math.sin(ph * k) for k, a in partials)
    return out


def envelope(sound, attack=0.005, decay=None, release=0.02, sustain=1.0, hold=None):
    """Attack to full, then either exponential decay (time constant `decay`) or a hold, and a
    release to zero at the very end, so that nothing clicks."""
    n = len(sound)
    a = max(1, frames(attack))
    r = max(1, frames(release))
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        g = min(1.0, i / a)
        if decay:
            g *= sustain + (1.0 - sustain) * math.exp(-max(0.0, t - attack) / decay)
        if i > n - r:
            g *= (n - i) / r
        out[i] = sound[i] * g
    return out


def noise(seconds, seed):
    gen = Noise(seed)
    return [gen.next() for _ in range(frames(seconds))]


def lowpass(sound, cutoff):
    """One-pole low-pass; `cutoff` is Hz or a function of time."""
    out, y = [0.0] * len(sound), 0.0
    constant = not callable(cutoff)
    k = 1.0 - math.exp(-TAU * cutoff / RATE) if constant else 0.0
    for i, x in enumerate(sound):
        if not constant:
            k = 1.0 - math.exp(-TAU * cutoff(i / RATE) / RATE)
        y += (x - y) * k
        out[i] = y
    return out


def highpass(sound, cutoff):
    low = lowpass(sound, cutoff)
    return [x - l for x, l in zip(sound, low)]


def bandpass(sound, centre, q=2.0):
    """Resonant band-pass (biquad); `centre` is Hz or a function of time."""
    out = [0.0] * len(sound)
    x1 = x2 = y1 = y2 = 0.0
    constant = not callable(centre)

    def coefficients(f):
        w = TAU * min(f, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2.0 * q)
        a0 = 1.0 + alpha
        return alpha / a0, -2.0 * math.cos(w) / a0, (1.0 - alpha) / a0

    b0, a1, a2 = coefficients(centre if constant else centre(0.0))
    for i, x in enumerate(sound):
        if not constant and i % 32 == 0:
            b0, a1, a2 = coefficients(centre(i / RATE))
        y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out[i] = y
    return out


def scale(sound, gain):
    return [s * gain for s in sound]


def add(*sounds):
    n = max(len(s) for s in sounds)
    out = [0.0] * n
    for s in sounds:
        for i, v in enumerate(s):
            out[i] += v
    return out


def concat(*sounds):
    out = []
    for s in sounds:
        out.extend(s)
    return out


def seamless(sound, fade_seconds):
    """Turns a sound `fade_seconds` longer than the loop into a loop: its extra tail is
    cross-faded over the start, so the last sample runs on into the first."""
    f = frames(fade_seconds)
    n = len(sound) - f
    out = sound[:n]
    for i in range(f):
        w = i / f
        out[i] = sound[i] * w + sound[n + i] * (1.0 - w)
    return out


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def whole_cycles(freq, seconds):
    """The nearest frequency with a whole number of cycles in `seconds` (loops stay in phase)."""
    return max(1, round(freq * seconds)) / seconds


# ---------------------------------------------------------------- instruments

def pluck(seconds, freq, bright=0.5, decay=0.25):
    """A toy xylophone / marimba note: a sine with a quickly fading bright partial."""
    body = tone(seconds, freq, ((1, 1.0), (2, 0.25 * bright)))
    ping = tone(seconds, freq * 4.0, ((1, 1.0),))
    ping = envelope(ping, 0.001, decay * 0.15, 0.01)
    return add(envelope(body, 0.003, decay, 0.02), scale(ping, 0.35 * bright))


def bell(seconds, freq):
    """A small bell: inharmonic partials that fade at different speeds."""
    parts = []
    for ratio, amp, dec in ((1.0, 1.0, 0.6), (2.76, 0.45, 0.25), (5.40, 0.25, 0.12), (8.93, 0.12, 0.06)):
        parts.append(envelope(tone(seconds, freq * ratio), 0.001, dec, 0.05, 0.0))
        parts[-1] = scale(parts[-1], amp)
    return add(*parts)


def square_lead(seconds, freq, decay=0.3):
    """A soft square-ish toy organ: odd harmonics, gently fading."""
    return envelope(tone(seconds, freq, ((1, 1.0), (3, 0.3), (5, 0.12), (7, 0.05))), 0.004, decay, 0.03, 0.35)


def thump(seconds, start_hz, end_hz, decay):
    glide = lambda t: end_hz + (start_hz - end_hz) * math.exp(-t / (decay * 0.5))
    return envelope(tone(seconds, glide, ((1, 1.0), (2, 0.2))), 0.001, decay, 0.02, 0.0)


def crunch(seconds, seed, centre=1800.0, decay=0.08):
    return envelope(bandpass(noise(seconds, seed), centre, 1.2), 0.001, decay, 0.02, 0.0)


def hat(seed):
    return envelope(highpass(noise(0.06, seed), 6000.0), 0.0005, 0.015, 0.01, 0.0)


def voice(syllables, seed):
    """A cheerful synthetic voice: a buzzy pulse through two vowel formants per syllable.
    syllables: (seconds, start pitch, end pitch, (F1, F2))."""
    parts = []
    gen = Noise(seed)
    for seconds, f0, f1, (form1, form2) in syllables:
        pitch = lambda t, a=f0, b=f1, d=seconds: a * (b / a) ** (t / d)
        buzz = tone(seconds, pitch, tuple((k, 1.0 / k) for k in range(1, 16)), vibrato=(6.0, 0.02))
        breath = [gen.next() * 0.05 for _ in buzz]
        src = add(buzz, breath)
        vowel = add(bandpass(src, form1, 5.0), scale(bandpass(src, form2, 7.0), 0.6))
        parts.append(envelope(vowel, 0.02, None, 0.05))
        parts.append(silence(0.03))
    return concat(*parts)


# Vowel formants (Hz): bright, child-like placements.
AH, EE, OH, OO, EH = (900, 1500), (350, 2600), (600, 1000), (380, 900), (650, 2000)


# ---------------------------------------------------------------- the engine

def engine_loop(seconds, fire_rate, base, brightness, seed):
    """A little diesel: puffs at the firing rate (whole puffs per loop) over a harmonic hum."""
    out = [0.0] * frames(seconds)
    puffs = round(fire_rate * seconds)
    gen = Noise(seed)
    puff_len = 1.6 / fire_rate
    for p in range(puffs):
        start = p * seconds / puffs
        body = thump(puff_len, base * 2.2, base, puff_len * 0.35)
        grit = crunch(puff_len, seed + p, 400.0 + 600.0 * brightness, puff_len * 0.25)
        mix_into(out, add(body, scale(grit, 0.35 + 0.2 * gen.next() * 0.5)), start, 0.8 + 0.2 * gen.next(), wrap=True)
    hum = tone(seconds, whole_cycles(base, seconds), ((1, 0.4), (2, 0.25 * brightness), (3, 0.15 * brightness)))
    return add(out, scale(hum, 0.5))


def engine_sweep(seconds, rate_from, rate_to, base_from, base_to, seed, fade_in=0.01):
    out = [0.0] * frames(seconds + 0.3)
    t, p = 0.0, 0
    while t < seconds:
        u = t / seconds
        rate = rate_from + (rate_to - rate_from) * u
        base = base_from + (base_to - base_from) * u
        puff_len = 1.6 / rate
        puff = add(thump(puff_len, base * 2.2, base, puff_len * 0.35),
                   scale(crunch(puff_len, seed + p, 700.0, puff_len * 0.25), 0.4))
        mix_into(out, puff, t, 0.9)
        t += 1.0 / rate
        p += 1
    return envelope(out, fade_in, None, 0.25)


def dozer_start():
    # The starter turns over (slow, rising chugs), the engine catches with a cheerful double
    # honk and settles into its idle putter.
    crank = [0.0] * frames(1.0)
    for k in range(7):
        at = 0.04 + k * (0.16 - 0.008 * k)
        chug = add(thump(0.12, 140.0, 70.0, 0.05), scale(crunch(0.12, 70 + k, 900.0, 0.04), 0.5))
        mix_into(crank, chug, at, 0.5 + 0.05 * k)
    catch = engine_sweep(1.0, 26.0, 12.0, 70.0, 46.0, 81)
    honk = concat(square_lead(0.12, midi(72), 0.1), silence(0.05), square_lead(0.2, midi(76), 0.15))
    out = concat(crank, catch)
    mix_into(out, scale(honk, 0.35), 1.3)
    return envelope(out, 0.005, None, 0.2)


# ---------------------------------------------------------------- the blade and dirt

def hydraulic_loop(seconds, freq, wobble_rate, strain, seed):
    f = whole_cycles(freq, seconds)
    wobble = round(wobble_rate * seconds) / seconds
    partials = ((1, 1.0), (2, 0.5), (3, 0.3 + 0.3 * strain), (4, 0.15), (5, 0.1 * strain))
    whine = tone(seconds, f, partials)
    trem = [0.75 + 0.25 * math.sin(TAU * wobble * i / RATE) for i in range(len(whine))]
    hiss = seamless(bandpass(noise(seconds + 0.1, seed), 2500.0 + 1500.0 * strain, 1.5), 0.1)
    return add([w * g * 0.5 for w, g in zip(whine, trem)], scale(hiss, 0.25 + 0.25 * strain))


def dig_loop(seconds, seed):
    """Gravel sliding over the blade: a low rumble bed with crunchy grains."""
    bed = seamless(lowpass(noise(seconds + 0.15, seed), 220.0), 0.15)
    out = scale(bed, 2.2)
    gen = Noise(seed + 1)
    grains = int(seconds * 28)
    for g in range(grains):
        at = g * seconds / grains + gen.uniform(0.0, 0.02)
        grain = crunch(gen.uniform(0.03, 0.08), seed + 10 + g, gen.uniform(900.0, 2600.0), 0.015)
        mix_into(out, grain, at, gen.uniform(0.2, 0.5), wrap=True)
    return out


def dig_start():
    hit = thump(0.45, 160.0, 55.0, 0.09)
    dirt = crunch(0.45, 201, 1400.0, 0.12)
    return envelope(add(hit, scale(dirt, 0.6)), 0.002, None, 0.05)


def scoop():
    scrape = envelope(bandpass(noise(0.4, 301), lambda t: 700.0 + 2500.0 * t, 2.0), 0.02, 0.15, 0.05, 0.0)
    bloop = envelope(tone(0.25, lambda t: 330.0 * 2.0 ** (t / 0.25)), 0.005, 0.07, 0.03, 0.0)
    out = scale(scrape, 0.8)
    return mix_into(out, bloop, 0.12, 0.6)


def drop():
    hit = thump(0.5, 130.0, 50.0, 0.1)
    scatter = [0.0] * frames(0.5)
    gen = Noise(401)
    for k in range(9):
        mix_into(scatter, crunch(0.06, 410 + k, gen.uniform(1000.0, 2500.0), 0.012), 0.03 + 0.035 * k, 0.3 * (1 - k / 10))
    blip = envelope(tone(0.2, lambda t: 520.0 * 2.0 ** (-t / 0.2)), 0.004, 0.06, 0.03, 0.0)
    out = add(hit, scatter)
    return mix_into(out, blip, 0.02, 0.35)


def fill_hole():
    pour = envelope(lowpass(bandpass(noise(0.5, 501), 900.0, 0.8), 2500.0), 0.03, 0.2, 0.05, 0.0)
    plop = thump(0.3, 300.0, 90.0, 0.06)
    out = concat(scale(pour, 1.2), silence(0.45))
    mix_into(out, plop, 0.3, 0.8)
    mix_into(out, pluck(0.25, midi(79), 0.8, 0.12), 0.45, 0.4)   # G5
    mix_into(out, pluck(0.35, midi(84), 0.8, 0.15), 0.58, 0.45)  # C6: done!
    return out


# ---------------------------------------------------------------- the world and the interface

def wind():
    gust = lambda t: 400.0 + 1400.0 * math.sin(math.pi * min(1.0, t / 2.5)) ** 2
    body = bandpass(noise(2.6, 601), gust, 1.5)
    swell = [math.sin(math.pi * min(1.0, i / frames(2.6))) ** 2 for i in range(len(body))]
    airy = highpass(noise(2.6, 602), 3000.0)
    return envelope([(b + 0.15 * a) * s for b, a, s in zip(body, airy, swell)], 0.05, None, 0.1)


def land():
    hit = thump(0.7, 110.0, 40.0, 0.12)
    dust = crunch(0.7, 701, 800.0, 0.1)
    boing = envelope(tone(0.5, lambda t: 180.0 + 90.0 * math.exp(-t / 0.15), vibrato=(14.0, 0.06)), 0.005, 0.15, 0.05, 0.0)
    out = add(hit, scale(dust, 0.5))
    return mix_into(out, boing, 0.04, 0.35)


def chimes():
    out = silence(1.6)
    for k, note in enumerate((84, 88, 91, 96)):  # C6 E6 G6 C7
        mix_into(out, bell(1.6 - 0.12 * k, midi(note)), 0.12 * k, 0.5)
    return envelope(out, 0.001, None, 0.1)


def damage():
    clang = add(*[scale(envelope(tone(0.5, 310.0 * r), 0.001, d, 0.05, 0.0), a)
                  for r, a, d in ((1.0, 1.0, 0.12), (2.32, 0.6, 0.07), (3.91, 0.4, 0.05), (5.3, 0.25, 0.03))])
    bonk = thump(0.5, 220.0, 90.0, 0.08)
    return envelope(add(scale(clang, 0.6), bonk, scale(crunch(0.5, 801, 3000.0, 0.03), 0.4)), 0.001, None, 0.05)


def fail():
    """A sad toy trombone: three drooping notes and a long falling wobble."""
    notes = ((0.0, 0.28, 67, 66.5), (0.32, 0.28, 66, 65.5), (0.64, 0.28, 65, 64.5), (0.96, 0.7, 64, 60.0))
    out = silence(1.75)
    for at, seconds, a, b in notes:
        pitch = lambda t, a=a, b=b, d=seconds: midi(a + (b - a) * t / d)
        brass = tone(seconds, pitch, ((1, 1.0), (2, 0.6), (3, 0.4), (4, 0.2), (5, 0.1)), vibrato=(5.0, 0.015 if seconds < 0.5 else 0.03))
        brass = lowpass(brass, 1800.0)
        mix_into(out, envelope(brass, 0.03, None, 0.08), at, 0.6)
    return out


def task_complete():
    """A bright fanfare: a rising arpeggio and a held major chord with a sparkle."""
    out = silence(1.7)
    for k, note in enumerate((72, 76, 79)):  # C5 E5 G5
        mix_into(out, square_lead(0.2, midi(note), 0.12), 0.11 * k, 0.5)
    for note in (72, 76, 79, 84):
        mix_into(out, square_lead(1.3, midi(note), 0.5), 0.36, 0.3)
    mix_into(out, bell(1.0, midi(96)), 0.36, 0.2)
    return envelope(out, 0.002, None, 0.15)


def pause_slide():
    swish = bandpass(noise(0.35, 901), lambda t: 600.0 + 4000.0 * (t / 0.35), 2.5)
    return envelope(swish, 0.03, None, 0.12)


def button_press():
    click = crunch(0.02, 1001, 4000.0, 0.004)
    blip = envelope(tone(0.12, midi(81), ((1, 1.0), (2, 0.2))), 0.002, 0.03, 0.02, 0.0)
    return add(scale(click, 0.5), blip)


def guide(kind):
    if kind == "greet1":    # "hi there!"
        return voice(((0.18, 280, 380, AH), (0.14, 340, 330, EE), (0.3, 400, 520, EH)), 1101)
    if kind == "greet2":    # "hel-lo-oo!"
        return voice(((0.16, 300, 330, EH), (0.22, 360, 300, OH), (0.35, 320, 460, OO)), 1102)
    if kind == "good":      # "woo-hoo!"
        return voice(((0.25, 300, 420, OO), (0.4, 380, 620, OO)), 1103)
    return voice(((0.22, 360, 340, AH), (0.45, 300, 210, OH)), 1104)  # "uh-oh"


def ambient_park(seconds=8.0):
    """A breezy park: a soft air bed, leaves, and a few birds singing little phrases."""
    bed = seamless(lowpass(noise(seconds + 0.5, 1201), 350.0), 0.5)
    leaves = seamless(bandpass(noise(seconds + 0.5, 1202), 3200.0, 0.7), 0.5)
    out = [b * 1.6 + l * 0.05 for b, l in zip(bed, leaves)]
    gen = Noise(1203)
    for phrase in range(5):
        at = phrase * seconds / 5 + gen.uniform(0.1, 0.8)
        base = gen.uniform(2200.0, 3400.0)
        for c in range(int(gen.uniform(2, 5))):
            up = gen.next() > 0
            d = gen.uniform(0.06, 0.12)
            sweep = lambda t, b=base, d=d, up=up: b * (1.0 + (0.35 if up else -0.25) * t / d)
            chirp = envelope(tone(d, sweep, ((1, 1.0), (2, 0.1))), 0.01, None, 0.03)
            mix_into(out, chirp, at + c * gen.uniform(0.1, 0.16), 0.12, wrap=True)
    return out


def music_loop():
    """Four bars at 120 beats a minute in C major: C - Am - F - G. A toy xylophone tune over a
    plucked bass, soft chord stabs, kick, clap and hats. Notes wrap round the loop's end."""
    beat = 0.5
    out = silence(16 * beat)
    chords = ((48, (60, 64, 67)), (45, (60, 64, 69)), (41, (60, 65, 69)), (43, (59, 62, 67)))
    for bar, (root, triad) in enumerate(chords):
        b0 = bar * 4
        for k, step in enumerate((0, 7, 12, 7)):  # root, fifth, octave, fifth
            mix_into(out, envelope(tone(0.45, midi(root + step), ((1, 1.0), (2, 0.35), (3, 0.12))), 0.004, 0.18, 0.03, 0.2),
                     (b0 + k) * beat, 0.5, wrap=True)
        for k in (1.5, 3.5):
            for note in triad:
                mix_into(out, pluck(0.3, midi(note), 0.3, 0.08), (b0 + k) * beat, 0.09, wrap=True)
    melody = (  # (beat, length in beats, note)
        (0, .5, 76), (.5, .5, 79), (1, .5, 84), (1.5, .5, 79), (2, .5, 81), (2.5, .5, 79), (3, 1, 76),
        (4, .5, 72), (4.5, .5, 76), (5, .5, 81), (5.5, .5, 76), (6, .5, 79), (6.5, .5, 76), (7, 1, 72),
        (8, .5, 77), (8.5, .5, 81), (9, .5, 84), (9.5, .5, 81), (10, .5, 86), (10.5, .5, 84), (11, .5, 81), (11.5, .5, 77),
        (12, .5, 79), (12.5, .5, 83), (13, .5, 86), (13.5, .5, 83), (14, 1, 79), (15, .5, 74), (15.5, .5, 71),
    )
    for at, length, note in melody:
        mix_into(out, pluck(length * beat + 0.35, midi(note), 0.7, 0.22), at * beat, 0.32, wrap=True)
    for b in range(16):
        if b % 2 == 0:
            mix_into(out, thump(0.3, 150.0, 48.0, 0.07), b * beat, 0.55, wrap=True)
        else:
            clap = envelope(bandpass(noise(0.15, 1300 + b), 1500.0, 1.0), 0.001, 0.03, 0.02, 0.0)
            mix_into(out, clap, b * beat, 0.3, wrap=True)
        mix_into(out, hat(1400 + b), (b + 0.5) * beat, 0.12, wrap=True)
    return out


# ---------------------------------------------------------------- the table

# name: (build function, peak level, loops)
SOUNDS = {
    "EngineIdle": (lambda: engine_loop(2.0, 11.0, 46.0, 0.4, 11), 0.6, True),
    "EngineDrive": (lambda: engine_loop(2.0, 22.0, 62.0, 1.0, 23), 0.6, True),
    "DriveStart": (lambda: engine_sweep(0.6, 11.0, 24.0, 46.0, 64.0, 37), 0.7, False),
    "DriveEnd": (lambda: engine_sweep(0.5, 22.0, 10.0, 62.0, 44.0, 41), 0.6, False),
    "DozerStart": (dozer_start, 0.75, False),
    "BladeMove": (lambda: hydraulic_loop(1.5, 210.0, 4.0, 0.0, 53), 0.5, True),
    "BladeStrain": (lambda: hydraulic_loop(1.5, 150.0, 8.0, 1.0, 67), 0.5, True),
    "DigStart": (dig_start, 0.7, False),
    "DigLoop": (lambda: dig_loop(2.0, 211), 0.5, True),
    "Wind": (wind, 0.6, False),
    "Land": (land, 0.8, False),
    "Chimes": (chimes, 0.7, False),
    "Damage": (damage, 0.8, False),
    "FillHole": (fill_hole, 0.7, False),
    "ScoopDirt": (scoop, 0.7, False),
    "DropDirt": (drop, 0.7, False),
    "Fail": (fail, 0.7, False),
    "TaskComplete": (task_complete, 0.7, False),
    "PauseSlide": (pause_slide, 0.5, False),
    "ButtonPress": (button_press, 0.6, False),
    "GuideGreet1": (lambda: guide("greet1"), 0.7, False),
    "GuideGreet2": (lambda: guide("greet2"), 0.7, False),
    "GuideGood": (lambda: guide("good"), 0.7, False),
    "GuideBad": (lambda: guide("bad"), 0.7, False),
    "AmbientPark": (ambient_park, 0.35, True),
    "Music": (music_loop, 0.6, True),
}


def to_wav(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    pcm = array("h", (int(round(s / top * peak * 32767)) for s in samples))
    if sys.byteorder == "big":
        pcm.byteswap()
    data = pcm.tobytes()
    header = b"RIFF" + (36 + len(data)).to_bytes(4, "little") + b"WAVE"
    header += b"fmt " + (16).to_bytes(4, "little") + (1).to_bytes(2, "little") + (1).to_bytes(2, "little")
    header += RATE.to_bytes(4, "little") + (RATE * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + len(data).to_bytes(4, "little")
    return header + data, [v / 32767.0 for v in pcm]


def problems(name, values, loops):
    """Why a sound would be bad: silent, clipped, or clicking at its ends."""
    found = []
    peak = max(abs(v) for v in values)
    if peak < 0.1 or peak > 0.99:
        found.append(f"peak {peak:.2f}")
    steps = sorted(abs(values[i] - values[i - 1]) for i in range(1, len(values)))
    typical = steps[int(len(steps) * 0.99)]
    if loops:
        seam = abs(values[0] - values[-1])
        if seam > max(typical, 0.01):
            found.append(f"loop seam jumps {seam:.3f} (99% of steps are under {typical:.3f})")
    elif abs(values[0]) > 0.01 or abs(values[-1]) > 0.01:
        found.append(f"ends not silent ({values[0]:.3f}, {values[-1]:.3f})")
    return found


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    check = "--check" in sys.argv
    root = Path(__file__).resolve().parents[2]
    folder = Path(args[0]) if args else root / "assets" / "Resources" / "Sounds"
    folder.mkdir(parents=True, exist_ok=True)
    failures = 0
    for name, (build, peak, loops) in SOUNDS.items():
        data, values = to_wav(build(), peak)
        path = folder / f"{name}.wav"
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
        if check:
            rms = math.sqrt(sum(v * v for v in values) / len(values))
            issues = problems(name, values, loops)
            failures += bool(issues)
            print(f"{name + '.wav':18} {len(values) / RATE:5.2f} s  peak {max(abs(v) for v in values):.2f}  "
                  f"rms {rms:.3f}  {'loop' if loops else 'once'}  {'; '.join(issues) or 'ok'}")
    if failures:
        print(f"make_sounds: {failures} sound(s) failed the checks", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
