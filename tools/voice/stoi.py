# SPDX-License-Identifier: GPL-3.0-or-later
"""Short-time objective intelligibility (STOI) of Taal, Hendriks, Heusdens and
Jensen, "An algorithm for intelligibility prediction of time-frequency weighted
noisy speech" (IEEE TASLP 19(7), 2011), and its extension (ESTOI) of Jensen and
Taal, "An algorithm for predicting the intelligibility of speech masked by
modulated noise maskers" (IEEE/ACM TASLP 24(11), 2016), written from the
papers' descriptions.

clean and degraded are two time-aligned signals of one rate; the results lie
in -1 .. 1, higher meaning more intelligible.
"""

from fractions import Fraction

import numpy as np
from scipy.signal import resample_poly

RATE_HZ = 10000
FRAME = 256
HOP = FRAME // 2
FFT_SIZE = 512
BANDS = 15
LOWEST_CENTRE_HZ = 150.0
SEGMENT = 30          # frames in one short-time segment (384 ms)
BETA_DB = -15.0       # lower bound of the signal-to-distortion ratio
DYNAMIC_RANGE_DB = 40.0


def _resample(x, rate_hz):
    if rate_hz == RATE_HZ:
        return np.asarray(x, dtype=np.float64)
    ratio = Fraction(RATE_HZ, int(round(rate_hz))).limit_denominator(10000)
    return resample_poly(np.asarray(x, dtype=np.float64), ratio.numerator, ratio.denominator)


def _window():
    # Hann window without its zero end points.
    return np.hanning(FRAME + 2)[1:-1]


def _frames(x):
    count = max(0, 1 + (len(x) - FRAME) // HOP)
    return np.array([x[i * HOP:i * HOP + FRAME] for i in range(count)]).reshape(count, FRAME)


def _remove_silent_frames(x, y):
    """Drops the frames where the clean signal lies more than 40 dB below its
    loudest frame, from both signals, and joins the rest by overlap-add."""
    w = _window()
    fx = _frames(x) * w
    fy = _frames(y) * w
    energy = 20 * np.log10(np.linalg.norm(fx, axis=1) + np.finfo(float).eps)
    keep = energy > energy.max() - DYNAMIC_RANGE_DB
    fx, fy = fx[keep], fy[keep]
    length = (len(fx) - 1) * HOP + FRAME if len(fx) else 0
    xs, ys = np.zeros(length), np.zeros(length)
    for i in range(len(fx)):
        xs[i * HOP:i * HOP + FRAME] += fx[i]
        ys[i * HOP:i * HOP + FRAME] += fy[i]
    return xs, ys


def _band_matrix():
    freqs = np.arange(FFT_SIZE // 2 + 1) * RATE_HZ / FFT_SIZE
    k = np.arange(BANDS)
    low = LOWEST_CENTRE_HZ * 2.0 ** ((2 * k - 1) / 6.0)
    high = LOWEST_CENTRE_HZ * 2.0 ** ((2 * k + 1) / 6.0)
    m = np.zeros((BANDS, len(freqs)))
    for b in range(BANDS):
        lo = np.argmin(np.abs(freqs - low[b]))
        hi = np.argmin(np.abs(freqs - high[b]))
        m[b, lo:hi] = 1
    return m


def _band_envelopes(x):
    spectrum = np.fft.rfft(_frames(x) * _window(), n=FFT_SIZE, axis=1)
    return np.sqrt(_band_matrix() @ (np.abs(spectrum) ** 2).T)  # bands x frames


def _aligned_envelopes(clean, degraded, rate_hz):
    n = min(len(clean), len(degraded))
    x = _resample(clean[:n], rate_hz)
    y = _resample(degraded[:n], rate_hz)
    x, y = _remove_silent_frames(x, y)
    X, Y = _band_envelopes(x), _band_envelopes(y)
    frames = X.shape[1]
    # A single spoken letter can be shorter than one 384 ms segment once its
    # silence is gone; such a clip is measured as one segment of all its frames.
    segment = min(SEGMENT, frames)
    if segment < 4:
        raise ValueError("signal too short to measure")
    return X, Y, segment


def stoi(clean, degraded, rate_hz):
    X, Y, segment = _aligned_envelopes(clean, degraded, rate_hz)
    clip = 1 + 10 ** (-BETA_DB / 20)
    scores = []
    for m in range(segment, X.shape[1] + 1):
        xs = X[:, m - segment:m]
        ys = Y[:, m - segment:m]
        alpha = np.linalg.norm(xs, axis=1, keepdims=True) / (np.linalg.norm(ys, axis=1, keepdims=True) + 1e-12)
        yn = np.minimum(alpha * ys, clip * xs)
        xc = xs - xs.mean(axis=1, keepdims=True)
        yc = yn - yn.mean(axis=1, keepdims=True)
        d = (xc * yc).sum(axis=1) / (np.linalg.norm(xc, axis=1) * np.linalg.norm(yc, axis=1) + 1e-12)
        scores.append(d)
    return float(np.mean(scores))


def _normalise_rows_then_columns(s):
    """Each band's envelope over the segment to zero mean and unit norm, then
    each frame's spectral shape across the bands likewise."""
    s = s - s.mean(axis=1, keepdims=True)
    s = s / (np.linalg.norm(s, axis=1, keepdims=True) + 1e-12)
    s = s - s.mean(axis=0, keepdims=True)
    return s / (np.linalg.norm(s, axis=0, keepdims=True) + 1e-12)


def estoi(clean, degraded, rate_hz):
    """Extended STOI: per segment, the mean over its frames of the correlation
    of the two spectral shapes, each band first normalised over the segment.
    Unlike STOI it has no clipping and it sees the shape across the bands."""
    X, Y, segment = _aligned_envelopes(clean, degraded, rate_hz)
    scores = []
    for m in range(segment, X.shape[1] + 1):
        xn = _normalise_rows_then_columns(X[:, m - segment:m])
        yn = _normalise_rows_then_columns(Y[:, m - segment:m])
        scores.append((xn * yn).sum() / segment)
    return float(np.mean(scores))
