# SPDX-License-Identifier: GPL-3.0-or-later
"""The alphabet song for abcsong.slb: the letters sung to the traditional tune
of "Twinkle Twinkle Little Star", built note by note from espeak-ng.

Each syllable is spoken by an espeak-ng voice variant held at the note's pitch
(a variant file with "pitch F F"), tuned to the exact note with sox "pitch"
after measuring what espeak-ng gave, and fitted to the note's length with sox
"tempo". The key is G major with its tonic at G3: espeak-ng's voice breaks
above about 410 Hz, and the highest note here is E4 (330 Hz).
"""

import math
import os
import shutil
import subprocess

import numpy as np
from scipy.io import wavfile

BEATS_PER_MINUTE = 100
RATE_HZ = 22050
SOUNDING = 0.88  # part of each note that is sung; the rest is a breath of silence

# Scale degrees of the tune in G major, as MIDI note numbers.
DO, RE, MI, FA, SO, LA = 55, 57, 59, 60, 62, 64

# (syllable as espeak-ng should say it, note, beats)
SCORE = [
    ("ay", DO, 1), ("bee", DO, 1), ("see", SO, 1), ("dee", SO, 1), ("ee", LA, 1), ("eff", LA, 1), ("jee", SO, 2),
    ("aitch", FA, 1), ("eye", FA, 1), ("jay", MI, 1), ("kay", MI, 1),
    ("ell", RE, 0.5), ("em", RE, 0.5), ("en", RE, 0.5), ("oh", RE, 0.5), ("pee", DO, 2),
    ("cue", SO, 1), ("are", SO, 1), ("ess", FA, 2), ("tee", MI, 1), ("you", MI, 1), ("vee", RE, 2),
    ("dubb", SO, 0.5), ("bull", SO, 0.5), ("you", SO, 1), ("ex", FA, 2), ("why", MI, 1), ("and", MI, 1),
    ("zee", RE, 2),
    ("now", DO, 1), ("I", DO, 1), ("know", SO, 1), ("my", SO, 1), ("ay", LA, 1), ("bee", LA, 1), ("sees", SO, 2),
    ("next", FA, 1), ("time", FA, 1), ("won't", MI, 1), ("you", MI, 1), ("sing", RE, 1), ("with", RE, 1),
    ("me", DO, 2),
]

ESPEAK_DATA = "/usr/lib/x86_64-linux-gnu/espeak-ng-data"


def note_hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def _espeak_tree(folder):
    """A private espeak-ng data folder: the system's files, linked, plus one
    voice variant per note of the tune."""
    data = os.path.join(folder, "espeak-ng-data")
    if os.path.exists(data):
        shutil.rmtree(data)
    variants = os.path.join(data, "voices", "!v")
    os.makedirs(variants)
    for entry in os.listdir(ESPEAK_DATA):
        if entry != "voices":
            os.symlink(os.path.join(ESPEAK_DATA, entry), os.path.join(data, entry))
    for entry in os.listdir(os.path.join(ESPEAK_DATA, "voices")):
        if entry != "!v":
            os.symlink(os.path.join(ESPEAK_DATA, "voices", entry), os.path.join(data, "voices", entry))
    with open(os.path.join(ESPEAK_DATA, "voices", "!v", "f3")) as f:
        base = [line for line in f if not line.startswith(("name", "pitch"))]
    for midi in sorted({n for _, n, _ in SCORE}):
        hz = round(note_hz(midi))
        with open(os.path.join(variants, "owlnote%d" % midi), "w") as f:
            f.write("name owlnote%d\npitch %d %d\n" % (midi, hz, hz))
            f.writelines(base)


def _read(path):
    rate, x = wavfile.read(path)
    x = x.astype(np.float64)
    if x.ndim > 1:
        x = x.mean(axis=1)
    if np.issubdtype(x.dtype, np.integer) or np.max(np.abs(x)) > 2:
        x = x / 32768.0
    return rate, x


def _trim(x, rate):
    frame = int(0.005 * rate)
    env = np.array([np.sqrt(np.mean(x[i:i + frame] ** 2)) for i in range(0, max(1, len(x) - frame), frame)])
    loud = np.nonzero(env > env.max() * 0.01)[0]
    return x[loud[0] * frame:(loud[-1] + 1) * frame]


def _pitch_hz(x, rate):
    """Median fundamental of the voiced 40 ms frames, by autocorrelation."""
    frame = int(0.04 * rate)
    lo, hi = int(rate / 500), int(rate / 70)
    found = []
    for start in range(0, len(x) - frame, frame // 2):
        seg = x[start:start + frame] - np.mean(x[start:start + frame])
        ac = np.correlate(seg, seg, "full")[frame - 1:]
        if ac[0] <= 0:
            continue
        lag = lo + int(np.argmax(ac[lo:hi]))
        if ac[lag] > 0.5 * ac[0]:
            # Parabolic interpolation between lags: a whole lag is 15 cents here.
            a, b, c = ac[lag - 1], ac[lag], ac[lag + 1]
            shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0.0
            found.append(rate / (lag + shift))
    return float(np.median(found)) if found else 0.0


def build(out_path, work):
    os.makedirs(work, exist_ok=True)
    _espeak_tree(work)
    beat = 60.0 / BEATS_PER_MINUTE
    song = []
    for index, (syllable, midi, beats) in enumerate(SCORE):
        raw = os.path.join(work, "raw%02d.wav" % index)
        subprocess.run(["espeak-ng", "--path=" + work, "-v", "en-us+owlnote%d" % midi, "-s", "110",
                        "-w", raw, "--stdin"], input=syllable.encode(), check=True)
        rate, x = _read(raw)
        x = _trim(x, rate)
        trimmed = os.path.join(work, "trim%02d.wav" % index)
        wavfile.write(trimmed, rate, (x * 32767).astype(np.int16))
        measured = _pitch_hz(x, rate)
        cents = 1200 * math.log2(note_hz(midi) / measured) if measured else 0.0
        sung = beats * beat * SOUNDING
        tempo = (len(x) / rate) / sung
        fitted = os.path.join(work, "note%02d.wav" % index)
        # -R -D: the same output every run (sox dithers at random otherwise).
        subprocess.run(["sox", "-R", "-D", trimmed, "-r", str(RATE_HZ), fitted, "pitch", "%.1f" % cents,
                        "tempo", "-s", "%.4f" % tempo, "fade", "t", "0.005", "-0", "0.03"], check=True)
        _, y = _read(fitted)
        note = np.zeros(int(round(beats * beat * RATE_HZ)))
        y = y[:len(note)]
        note[:len(y)] = y
        song.append(note)
    song = np.concatenate(song)
    song /= np.max(np.abs(song))
    wavfile.write(out_path, RATE_HZ, (song * 32000).astype(np.int16))
