# SPDX-License-Identifier: GPL-3.0-or-later
"""A second opinion on what a clip says: Debian's offline recogniser
(pocketsphinx with its US English model, packages python3-pocketsphinx and
pocketsphinx-en-us) choosing among a closed set of spoken items.

Each item is one pronunciation (ARPAbet phones of the model's dictionary).
Items that sound alike share one pronunciation (the letter I and the word
"I", the letter U and "you"), so the recogniser is asked to tell apart only
what a listener could.
"""

from fractions import Fraction
import os

import numpy as np
from scipy.signal import resample_poly

MODEL = "/usr/share/pocketsphinx/model/en-us"
RATE_HZ = 16000
# The noise floor added under every clip: 60 dB under its peak (see heard_as).
NOISE_LSB = 16.0

# How each letter is said as a letter's name.
LETTER_PHONES = {
    "A": "EY", "B": "B IY", "C": "S IY", "D": "D IY", "E": "IY", "F": "EH F", "G": "JH IY",
    "H": "EY CH", "I": "AY", "J": "JH EY", "K": "K EY", "L": "EH L", "M": "EH M", "N": "EH N",
    "O": "OW", "P": "P IY", "Q": "K Y UW", "R": "AA R", "S": "EH S", "T": "T IY", "U": "Y UW",
    "V": "V IY", "W": "D AH B AH L Y UW", "X": "EH K S", "Y": "W AY", "Z": "Z IY",
}


def _dictionary_phones(words):
    """The first pronunciation of each word in the model's dictionary."""
    wanted = {w.lower(): w for w in words}
    phones = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict")) as f:
        for line in f:
            head, _, said = line.strip().partition(" ")
            if head in wanted and wanted[head] not in phones:
                phones[wanted[head]] = said
    missing = [w for w in words if w not in phones]
    if missing:
        raise KeyError("not in the recogniser's dictionary: %s" % " ".join(missing))
    return phones


def available():
    try:
        import pocketsphinx  # noqa: F401
    except ImportError:
        return False
    return os.path.isdir(os.path.join(MODEL, "en-us"))


class ClosedSetRecogniser:
    def __init__(self, letters, words):
        from pocketsphinx import Decoder

        # Each item's phones, and one grammar token per distinct pronunciation.
        self.phones_of = {name: LETTER_PHONES[name] for name in letters}
        self.word_phones = _dictionary_phones(words)
        token_of_phones = {}
        for phones in list(self.phones_of.values()) + list(self.word_phones.values()):
            token_of_phones.setdefault(phones, "item%d" % len(token_of_phones))
        self.token_of_phones = token_of_phones

        self.config = Decoder.default_config()
        self.config.set_string("-hmm", os.path.join(MODEL, "en-us"))
        self.config.set_string("-dict", os.path.join(MODEL, "cmudict-en-us.dict"))
        self.config.set_string("-logfn", os.devnull)
        self.grammar = "#JSGF V1.0;\ngrammar items;\npublic <item> = %s;\n" % " | ".join(
            sorted(token_of_phones.values()))

    def _decoder(self):
        # A fresh decoder for every clip: the recogniser adapts its feature
        # normalisation from one utterance to the next, which would make each
        # answer depend on the clips before it.
        from pocketsphinx import Decoder

        decoder = Decoder(self.config)
        for phones, token in self.token_of_phones.items():
            decoder.add_word(token, phones, 0)
        decoder.set_jsgf_string("items", self.grammar)
        decoder.set_search("items")
        return decoder

    def token(self, name):
        phones = self.phones_of.get(name) or self.word_phones[name]
        return self.token_of_phones[phones]

    def heard_as(self, samples, rate_hz):
        """The token of the item the recogniser chooses for the samples
        (floats at any rate), "" when it chooses none."""
        ratio = Fraction(RATE_HZ, int(round(rate_hz))).limit_denominator(10000)
        x = resample_poly(np.asarray(samples, dtype=np.float64), ratio.numerator, ratio.denominator)
        peak = np.max(np.abs(x)) if len(x) else 0.0
        if peak > 0:
            x = x / peak * 0.5
        # A quarter of a second of silence either side, as a recording would have.
        pad = np.zeros(RATE_HZ // 4)
        x = np.concatenate([pad, x, pad]) * 32767
        # Digital silence has no spectrum (its log is minus infinity) and
        # upsets the recogniser's feature normalisation: add the noise floor of
        # a quiet room, 60 dB under the peak, the same every time, so that the
        # answer is repeatable.
        x += np.random.default_rng(0).normal(0.0, NOISE_LSB, len(x))
        pcm = np.clip(np.round(x), -32768, 32767).astype(np.int16)
        decoder = self._decoder()
        decoder.start_utt()
        decoder.process_raw(pcm.tobytes(), False, True)
        decoder.end_utt()
        hyp = decoder.hyp()
        return hyp.hypstr.strip() if hyp else ""

    def recognises(self, name, samples, rate_hz):
        return self.heard_as(samples, rate_hz) == self.token(name)
