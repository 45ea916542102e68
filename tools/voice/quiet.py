#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the quiet stretches of the speech clips play: the level of every
frame of each clip as the speaker plays it against its source's level there,
each in dB under its own loudest frame.

    tools/voice/quiet.py [--build-dir DIR] [--work DIR] [--data DIR] [--frame-ms MS] [-v]

Counts, over the speech clips of banger.slb and alphabet.slb, the frames
where the clip is 20 dB or more louder than a source 35 dB (--faint-db) or
more under its loudest (a quiet stretch played as crackle), and how the frames where the
source lies 40 to 50 dB under its loudest play: silent (60 dB under the
clip's loudest or less), soft (within 20 dB over the source) or too loud.
Run tools/voice/build-voice with the same --build-dir first: it leaves the
sources in BUILD/voice-work/sources.
"""

import argparse
import os
import subprocess
import sys
import warnings

import numpy as np
from scipy.io import wavfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
LIBRARIES = ["banger", "alphabet"]
FAINT_DB = -35.0
EXCESS_DB = 20.0
SILENT_DB = -60.0

warnings.filterwarnings("ignore", category=wavfile.WavFileWarning)


def levels_db(x, frame):
    """The level of each whole frame of x in dB under the loudest one."""
    count = len(x) // frame
    power = np.mean(x[:count * frame].reshape(count, frame) ** 2, axis=1)
    db = 10 * np.log10(power + 1e-30)
    return db - db.max()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build"))
    parser.add_argument("--work")
    parser.add_argument("--data", default=os.path.join(REPO, "data"))
    parser.add_argument("--frame-ms", type=float, default=2.0)
    parser.add_argument("--faint-db", type=float, default=FAINT_DB,
                        help="a soft source: this many dB under its loudest or more (default -35)")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every clip")
    args = parser.parse_args()
    work = args.work or os.path.join(args.build_dir, "voice-work")
    builder = os.path.join(args.build_dir, "tools", "voice", "voicebuilder")

    frames = crackle = 0
    faint = {"silent": 0, "soft": 0, "too loud": 0}
    worst = []
    for library in LIBRARIES:
        heard_dir = os.path.join(work, "heard", library)
        subprocess.run([builder, "decode", os.path.join(args.data, library + ".slb"), heard_dir],
                       check=True)
        for name in sorted(os.listdir(os.path.join(work, "sources", library))):
            rate, source = wavfile.read(os.path.join(work, "sources", library, name))
            _, heard = wavfile.read(os.path.join(heard_dir, name))
            frame = int(round(args.frame_ms / 1000 * rate))
            n = min(len(source), len(heard)) // frame * frame
            s = levels_db(source.astype(np.float64)[:n], frame)
            h = levels_db(heard.astype(np.float64)[:n], frame)
            loud = (s <= args.faint_db) & (h - s >= EXCESS_DB)
            frames += len(s)
            crackle += int(loud.sum())
            band = (s >= -50) & (s < -40)
            faint["silent"] += int((band & (h <= SILENT_DB)).sum())
            faint["soft"] += int((band & (h > SILENT_DB) & (h - s < EXCESS_DB)).sum())
            faint["too loud"] += int((band & (h > SILENT_DB) & (h - s >= EXCESS_DB)).sum())
            if loud.any():
                worst.append((int(loud.sum()), library, name[:-4], float(h[loud].max()),
                              float(s[loud].min()), float(s[loud].max())))
            if args.verbose:
                print("%-8s %-11s frames %4d  crackle %3d" % (library, name[:-4], len(s),
                                                              loud.sum()))
    print("%.1f ms frames: %d of %d (%.2f %%) are 20 dB or more over a source %.0f dB or more "
          "under its loudest, in %d clips" % (args.frame_ms, crackle, frames,
                                              100.0 * crackle / frames, -args.faint_db, len(worst)))
    total = sum(faint.values())
    print("source 40-50 dB under its loudest (%d frames): %s" % (total, ", ".join(
        "%s %.0f %%" % (k, 100.0 * v / max(total, 1)) for k, v in faint.items())))
    for count, library, name, peak, low, high in sorted(worst, reverse=True)[:12]:
        print("  %-8s %-11s %3d frames, up to %.0f dB over a source at %.0f to %.0f dB" %
              (library, name, count, peak, low, high))


if __name__ == "__main__":
    main()
