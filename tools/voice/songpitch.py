# SPDX-License-Identifier: GPL-3.0-or-later
"""The alphabet song's pitch as the speaker plays it: for each sung syllable,
the fundamental of the steady middle of its vowel, in cents off its note.

The notes and their timing come from abcsong.py's score. The song clip in the
library starts where the builder trimmed the synthesised song, so the clip is
first placed on the song's timeline by cross-correlating its source (as the
builder left it) with the synthesised song.

The fundamental is measured by the normalised autocorrelation of the whole
steady stretch, searched only within a semitone of the note's period: on the
1-bit signal a free search can settle on the octave below or above, and a
pitch an octave above, which repeats at the note's period too, is told apart by
its likeness at half the period. The first peak is then refined at the peak of the longest whole number
of periods that fits in a third of the stretch, with parabolic interpolation
between lags, so that one lag's error is shared among many periods (a lag is
about 20 cents of one period of G3 at the tick rate, and well under one cent of
twelve). Both clip and source are low-passed at 1 kHz first: the 1-bit
noise above it otherwise moves the peaks of the heard clip by up to 5 cents
against the source's, and the low-passed measure finds a known shift of a
syllable of the source within 0.3 cents.
"""

import math
import warnings

import numpy as np
from scipy.io import wavfile
from scipy.signal import butter, fftconvolve, resample_poly, sosfiltfilt

import abcsong

LIMIT_CENTS = 10.0  # the most a sung syllable may be off its note
VOICED = 0.8  # normalised autocorrelation at the period over which the source is voiced
FRAME_S = 0.04  # frames that find the voiced stretch of each syllable
HOP_S = 0.01
LOW_PASS_HZ = 1000.0  # over the highest note's third harmonic; the 1-bit noise above it is cut
OCTAVE_ABOVE = 0.9  # likeness at half the period, against that at the period, of a pitch an octave up
SEMITONE = 2.0 ** (1.0 / 12.0)


def read(path):
    """The audio of a wav file as float, and its rate."""
    with warnings.catch_warnings():
        # libsndfile adds a PEAK chunk that scipy does not know; it is harmless.
        warnings.simplefilter("ignore", wavfile.WavFileWarning)
        rate, x = wavfile.read(path)
    x = x.astype(np.float64)
    if x.ndim > 1:
        x = x.mean(axis=1)
    return rate, x


def cents(hz, reference_hz):
    return 1200.0 * math.log2(hz / reference_hz)


def notes():
    """(index, syllable, MIDI note, start in s, sung length in s) of every sung
    syllable, on the synthesised song's timeline."""
    beat = 60.0 / abcsong.BEATS_PER_MINUTE
    found, start = [], 0.0
    for index, (syllable, midi, beats) in enumerate(abcsong.SCORE):
        found.append((index, syllable, midi, start, beats * beat * abcsong.SOUNDING))
        start += beats * beat
    return found


def _nccf(x, lag):
    a, b = x[:len(x) - lag], x[lag:]
    energy = math.sqrt(float(np.dot(a, a)) * float(np.dot(b, b)))
    return float(np.dot(a, b)) / energy if energy > 0 else 0.0


def _peak(x, low, high):
    """The lag of the highest normalised autocorrelation among the whole lags
    low..high, interpolated between lags, and its height; None when the
    highest is at either end (the peak lies outside the range)."""
    lags = np.arange(low, high + 1)
    r = np.array([_nccf(x, int(lag)) for lag in lags])
    best = int(np.argmax(r))
    if best == 0 or best == len(r) - 1:
        return None, float(r[best])
    a, b, c = r[best - 1], r[best], r[best + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c else 0.0
    return float(lags[best] + shift), float(b)


def period_hz(x, rate, expected_hz):
    """The fundamental of x within a semitone of expected_hz, and how periodic
    x is there (the normalised autocorrelation at one period); (0, height)
    when its period is not within the semitone."""
    x = np.asarray(x, dtype=np.float64)
    x = x - np.mean(x)
    period = rate / expected_hz
    low, high = int(math.floor(period / SEMITONE)) - 1, int(math.ceil(period * SEMITONE)) + 1
    if high * 2 > len(x):
        return 0.0, 0.0
    lag, height = _peak(x, low, high)
    if lag is None:
        return 0.0, height
    # A pitch an octave above repeats at half the period as well as at the
    # period; the note's own half period is far less alike.
    if _nccf(x, int(round(lag / 2))) > OCTAVE_ABOVE * height:
        return 0.0, height
    count = max(1, int(len(x) / 3 // lag))
    if count > 1:
        around = count * lag
        far, _ = _peak(x, int(around - lag / 4), int(around + lag / 4))
        if far is not None:
            lag = far / count
    return rate / lag, height


def voiced_stretch(source, rate, start, length, expected_hz):
    """The steady middle of the longest voiced run of frames in
    source[start:start + length]: (first, end) samples, or None."""
    frame, hop = int(FRAME_S * rate), int(HOP_S * rate)
    voiced = []
    for at in range(start, start + length - frame, hop):
        hz, height = period_hz(source[at:at + frame], rate, expected_hz)
        voiced.append(hz > 0 and height >= VOICED)
    best, run_start = (0, 0), None
    for i, ok in enumerate(voiced + [False]):
        if ok and run_start is None:
            run_start = i
        elif not ok and run_start is not None:
            if i - run_start > best[1] - best[0]:
                best = (run_start, i)
            run_start = None
    first, end = best[0] * hop + start, (best[1] - 1) * hop + frame + start
    if best[1] - best[0] < 3:
        return None
    # The middle half: away from the glides into and out of the consonants.
    quarter = (end - first) // 4
    return first + quarter, end - quarter


def low_passed(x, rate):
    return sosfiltfilt(butter(4, LOW_PASS_HZ, fs=rate, output="sos"), x)


def song_offset(source, rate, song, song_rate=None):
    """How many samples of the synthesised song come before the source's
    first: the lag of the best match of their first two seconds."""
    if song_rate and song_rate != rate:
        song = resample_poly(song, rate, song_rate)
    span = min(2 * rate, len(source), len(song))
    a = source[:span] - np.mean(source[:span])
    b = song[:span + rate // 5] - np.mean(song[:span + rate // 5])
    match = fftconvolve(b, a[::-1], mode="valid")  # match[k] = sum a[n] * b[n + k]
    return int(np.argmax(match))


def measure(heard, source, rate, offset):
    """One row per sung syllable: (index, syllable, MIDI note, seconds into the
    clip, stretch length in s, source Hz, heard Hz); Hz 0 where the source has
    no voiced stretch at the note, or the heard clip no period within a
    semitone of it."""
    heard, source = low_passed(heard, rate), low_passed(source, rate)
    rows = []
    for index, syllable, midi, start_s, length_s in notes():
        start = int(round(start_s * rate)) - offset
        length = int(round(length_s * rate))
        start, length = max(0, start), min(length, len(source) - max(0, start))
        expected = abcsong.note_hz(midi)
        stretch = voiced_stretch(source, rate, start, length, expected)
        if stretch is None:
            rows.append((index, syllable, midi, start / rate, 0.0, 0.0, 0.0))
            continue
        first, end = stretch
        source_hz, _ = period_hz(source[first:end], rate, expected)
        heard_hz, _ = period_hz(heard[first:end], rate, expected)
        rows.append((index, syllable, midi, first / rate, (end - first) / rate, source_hz, heard_hz))
    return rows


def summary(rows):
    """Lines of text: the heard song against its notes and against its source,
    the source against its notes, and the worst syllables. Also returns the
    largest distance of the heard song from its notes in cents (infinite when a
    syllable could not be measured)."""
    def off(hz, ref):
        return abs(cents(hz, ref)) if hz > 0 and ref > 0 else math.inf
    heard_note = [off(r[6], abcsong.note_hz(r[2])) for r in rows]
    heard_source = [off(r[6], r[5]) for r in rows]
    source_note = [off(r[5], abcsong.note_hz(r[2])) for r in rows]
    lines = []
    for label, values in (("heard vs note", heard_note), ("heard vs source", heard_source),
                          ("source vs note", source_note)):
        finite = [v for v in values if math.isfinite(v)]
        lines.append("  %-16s max %5.1f cents, mean %4.1f cents over %d syllables%s" % (
            label, max(finite) if finite else math.nan, np.mean(finite) if finite else math.nan,
            len(finite), "" if len(finite) == len(values) else
            " (%d not measured)" % (len(values) - len(finite))))
    worst = sorted(range(len(rows)), key=lambda i: -heard_note[i])[:5]
    lines.append("  worst: " + ", ".join(
        "%s (#%d, %.2f s) %s" % (rows[i][1], rows[i][0], rows[i][3],
                                 "%+.1f" % cents(rows[i][6], abcsong.note_hz(rows[i][2]))
                                 if math.isfinite(heard_note[i]) else "not measured")
        for i in worst))
    return lines, max(heard_note)


def row_text(row):
    index, syllable, midi, at, length, source_hz, heard_hz = row
    note = abcsong.note_hz(midi)
    def c(hz, ref):
        return "%+6.1f" % cents(hz, ref) if hz > 0 and ref > 0 else "     -"
    return ("  #%02d %-6s note %3d (%6.2f Hz) at %5.2f s, %3.0f ms: source %s, heard %s vs note, "
            "%s vs source" % (index, syllable, midi, note, at, 1000 * length, c(source_hz, note),
                              c(heard_hz, note), c(heard_hz, source_hz)))


def measure_files(heard_path, source_path, synthesised_path):
    rate, source = read(source_path)
    heard_rate, heard = read(heard_path)
    if heard_rate != rate:
        raise ValueError("%s and %s differ in rate" % (heard_path, source_path))
    song_rate, song = read(synthesised_path)
    offset = song_offset(source, rate, song, song_rate)
    return measure(heard, source, rate, offset), offset / rate
