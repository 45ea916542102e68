# SPDX-License-Identifier: GPL-3.0-or-later
"""Where in the spectrum a clip's intelligibility is lost: how closely the
clip follows its source's waveform band by band (coherence), and the clips
with one band of the source put in (the band swap), for the recogniser.

STOI and ESTOI compare band envelopes only; a clip can match them and still
lack the fine structure (the harmonics and formant detail) that tells one
word from another. Coherence sees that: the magnitude-squared coherence of
source and clip, 1 where the clip is the source through a linear filter, 0
where it is unrelated, averaged over a band's frequencies.
"""

import numpy as np
from scipy.signal import butter, coherence, sosfiltfilt

SPLIT_HZ = 700.0
BANDS_HZ = [(100.0, SPLIT_HZ), (SPLIT_HZ, 4000.0)]
LOW_PASSES_HZ = [2800.0, 4000.0]


def band_coherence(source, heard, rate_hz, low_hz, high_hz):
    """Mean magnitude-squared coherence of source and clip over [low, high)
    Hz: 16 ms Hann segments, half overlapping, over the whole clip."""
    n = min(len(source), len(heard))
    segment = int(round(0.016 * rate_hz))
    f, c = coherence(source[:n], heard[:n], fs=rate_hz, window="hann", nperseg=segment,
                     noverlap=segment // 2)
    band = (f >= low_hz) & (f < high_hz)
    return float(np.mean(c[band]))


def _split(x, rate_hz, split_hz):
    """The parts of x under and over split_hz: a 4th-order Butterworth
    low-pass run forward and back (zero phase), and what it leaves, so that
    the two add up to x exactly."""
    low = sosfiltfilt(butter(4, split_hz, "lowpass", fs=rate_hz, output="sos"), x)
    return low, x - low


def _matched(heard, source):
    """The clip scaled to the source's power (the clip is the speaker's
    output, at its own level)."""
    n = min(len(source), len(heard))
    scale = np.sqrt(np.sum(source[:n] ** 2) / max(np.sum(heard[:n] ** 2), 1e-30))
    return heard[:n] * scale, source[:n]


def swapped(source, heard, rate_hz, split_hz=SPLIT_HZ):
    """The clip with the source put in over split_hz, and the clip with the
    source put in under it."""
    heard, source = _matched(heard, source)
    heard_low, heard_high = _split(heard, rate_hz, split_hz)
    source_low, source_high = _split(source, rate_hz, split_hz)
    return heard_low + source_high, source_low + heard_high


def low_passed(x, rate_hz, cutoff_hz):
    return sosfiltfilt(butter(8, cutoff_hz, "lowpass", fs=rate_hz, output="sos"), x)
