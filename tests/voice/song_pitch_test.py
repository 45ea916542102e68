#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The song's pitch measure (tools/voice/songpitch.py) on tones of known pitch:
a sung-like tone must measure within 1 cent of its true pitch, as played
smoothly and as 1-bit square waves, and a song of such tones with one syllable
off its note must be caught, on the right syllable, wherever the clip starts.

    tests/voice/song_pitch_test.py    (exit 77: numpy or scipy missing)
"""

import math
import os
import sys
import unittest

try:
    import numpy as np
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "voice"))
try:
    import abcsong  # noqa: E402
    import songpitch  # noqa: E402
except ImportError:
    sys.exit(77)

RATE = 16572


def vowel(hz, seconds, rate=RATE, phase=0.3):
    """A vowel-like tone: the fundamental and falling harmonics up to 3 kHz."""
    t = np.arange(int(seconds * rate)) / rate
    x = np.zeros_like(t)
    for k in range(1, int(3000 / hz) + 1):
        x += np.sin(2 * math.pi * k * hz * t + phase * k) / k
    return x


class PeriodTest(unittest.TestCase):
    def test_tones_measure_within_a_cent(self):
        rng = np.random.default_rng(7)
        for midi in sorted({n for _, n, _ in abcsong.SCORE}):
            note = abcsong.note_hz(midi)
            for off_cents in (-60.0, -9.5, 0.0, 3.3, 10.5, 60.0):
                true_hz = note * 2 ** (off_cents / 1200)
                for seconds in (0.12, 0.2):
                    smooth = vowel(true_hz, seconds)
                    one_bit = np.sign(smooth + 0.05 * rng.standard_normal(len(smooth)))
                    for x, kind in ((smooth, "smooth"), (one_bit, "1-bit")):
                        hz, height = songpitch.period_hz(songpitch.low_passed(x, RATE), RATE, note)
                        with self.subTest(midi=midi, off=off_cents, seconds=seconds, kind=kind):
                            self.assertAlmostEqual(songpitch.cents(hz, true_hz), 0.0, delta=1.0)
                            self.assertGreater(height, 0.5)

    def test_octaves_and_far_pitches_are_not_measured_as_the_note(self):
        note = abcsong.note_hz(55)
        for true_hz in (note / 2, note * 2, note * 2 ** (150 / 1200), note * 2 ** (-150 / 1200)):
            with self.subTest(true_hz=true_hz):
                hz, _ = songpitch.period_hz(vowel(true_hz, 0.2), RATE, note)
                # An octave away the search finds nothing within the semitone
                # (0), or the octave's own multiple, never a pitch near the note.
                if hz:
                    self.assertGreater(abs(songpitch.cents(hz, note)), 100.0)


class SongTest(unittest.TestCase):
    def song(self, off_cents_at=None, off_cents=0.0, lead=0):
        """The score sung as vowel tones, the syllable off_cents_at sung
        off_cents off its note, and what a builder trimming the first lead
        samples would keep."""
        beat = 60.0 / abcsong.BEATS_PER_MINUTE
        parts = []
        for index, (_, midi, beats) in enumerate(abcsong.SCORE):
            hz = abcsong.note_hz(midi) * 2 ** ((off_cents if index == off_cents_at else 0) / 1200)
            sung = vowel(hz, beats * beat * abcsong.SOUNDING, phase=0.1 * index)
            parts += [sung, np.zeros(int(round(beats * beat * RATE)) - len(sung))]
        song = np.concatenate(parts)
        return song, song[lead:]

    def check(self, heard, source, song):
        offset = songpitch.song_offset(source, RATE, song)
        return offset, songpitch.measure(heard, source, RATE, offset)

    def test_the_clip_is_placed_on_the_song_wherever_it_starts(self):
        song, _ = self.song()
        for lead in (0, 37, 900):
            with self.subTest(lead=lead):
                source = song[lead:]
                self.assertEqual(songpitch.song_offset(source, RATE, song), lead)

    def test_a_syllable_off_its_note_is_caught(self):
        for at, off, lead in ((5, 12.0, 0), (29, -11.0, 413), (42, 25.0, 60)):
            with self.subTest(syllable=at, off=off, lead=lead):
                song, source = self.song(at, off, lead)
                heard = np.sign(source + 0.05 * np.random.default_rng(at).standard_normal(len(source)))
                _, rows = self.check(heard, source, song)
                self.assertEqual(len(rows), len(abcsong.SCORE))
                lines, worst = songpitch.summary(rows)
                self.assertGreater(worst, songpitch.LIMIT_CENTS)
                self.assertAlmostEqual(worst, abs(off), delta=1.0)
                self.assertIn("#%d," % at, lines[-1].split(",")[0] + ",")
                others = [abs(songpitch.cents(r[6], abcsong.note_hz(r[2]))) for r in rows if r[0] != at]
                self.assertLess(max(others), 1.0)

    def test_a_clip_with_a_syllable_it_cannot_measure_fails(self):
        song, source = self.song()
        heard = source.copy()
        start = songpitch.notes()[3][3]
        heard[int(start * RATE):int((start + 0.4) * RATE)] = 0  # one syllable silent
        _, rows = self.check(heard, source, song)
        _, worst = songpitch.summary(rows)
        self.assertTrue(math.isinf(worst))


if __name__ == "__main__":
    unittest.main()
