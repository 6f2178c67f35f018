#!/usr/bin/python3
"""Frame targets for the songs of songgen.py, and the packed data sets the
trainer reads.

    dataset.py pack FOLDER OUT.npz-stem

reads every NAME.feat (written by pelmo-features) with its NAME.json from
FOLDER, drops the songs whose tuning the front end got wrong, and writes
OUT.x.npy (features [frames, 180], float32), OUT.y.npy (targets [frames, 24],
uint8), OUT.m.npy (a weight per frame, uint8) and OUT.songs.json (name,
first frame, frame count per song).

Targets, at each frame's own time (frame i is centred at i * 551/5512 s):
outputs 12-23 (C..B) are 1 at the pitch classes of the sounding chord;
outputs 0-11 are 1 at the pitch class of the lowest sounding harmony note
(bass line or comping, never the melody), or the chord's own bass where none
sounds; no-chord frames have all 24 at 1, a flat output, which the decoder's
flat no-chord template matches. The instruments' release after the last
chord carries no target (weight 0).
"""

import json
import math
import os
import struct
import sys

import numpy as np

HOP = 551.0 / 5512.0
BANDS = 180
BANDS_PER_SEMITONE = 3
# The tuning compensation wraps at half a semitone: a song whose true offset
# is this far from what the front end shifted by would be a semitone off.
MAX_RESIDUAL_CENTS = 50.0


def read_features(path):
    """(frames [F, B] float32, tuning frequency, tuning shift)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"PMFT":
        raise ValueError("%s: not a feature file" % path)
    version, frames, bands, tuning, shift = struct.unpack_from("<IIIfi", data, 4)
    if version != 1 or bands != BANDS:
        raise ValueError("%s: version %d, %d bands" % (path, version, bands))
    x = np.frombuffer(data, dtype="<f4", count=frames * bands, offset=24).reshape(frames, bands)
    return x, tuning, shift


def residual_cents(cents, shift):
    """The tuning offset left in the features after the front end's shift."""
    return cents - shift * 100.0 / BANDS_PER_SEMITONE


def frame_targets(desc, frames):
    """(targets [frames, 24] uint8, weights [frames] uint8) of one song."""
    t = np.arange(frames) * HOP
    y = np.ones((frames, 24), dtype=np.uint8)
    w = np.ones(frames, dtype=np.uint8)

    def span(a, b):
        return int(math.ceil(a / HOP - 1e-9)), int(math.ceil(b / HOP - 1e-9))

    lowest = np.full(frames, 1000, dtype=np.int32)
    for a, b, pitch in desc["harmony"]:
        i0, i1 = span(a, b)
        i0, i1 = max(i0, 0), min(i1, frames)
        if i0 < i1:
            np.minimum(lowest[i0:i1], pitch, out=lowest[i0:i1])
    for start, end, pcs, bass, _label in desc["segments"]:
        if pcs is None:
            continue
        i0, i1 = span(start, end)
        i0, i1 = max(i0, 0), min(i1, frames)
        if i0 >= i1:
            continue
        y[i0:i1] = 0
        y[i0:i1, [12 + p for p in pcs]] = 1
        low = lowest[i0:i1]
        bass_pc = np.where(low < 1000, low % 12, bass)
        y[np.arange(i0, i1), bass_pc] = 1
    w[t >= desc["end"]] = 0
    return y, w


def pack(folder, out):
    names = sorted(n[:-5] for n in os.listdir(folder) if n.endswith(".feat"))
    xs, ys, ws, songs = [], [], [], []
    first = 0
    dropped = []
    for name in names:
        with open(os.path.join(folder, name + ".json")) as f:
            desc = json.load(f)
        x, _tuning, shift = read_features(os.path.join(folder, name + ".feat"))
        residual = residual_cents(desc["cents"], shift)
        if abs(residual) > MAX_RESIDUAL_CENTS:
            dropped.append((name, desc["cents"], shift))
            continue
        y, w = frame_targets(desc, len(x))
        xs.append(np.array(x, dtype=np.float32))
        ys.append(y)
        ws.append(w)
        songs.append({"name": name, "first": first, "frames": len(x), "cents": desc["cents"],
                      "shift": shift, "residual": residual})
        first += len(x)
    np.save(out + ".x.npy", np.concatenate(xs))
    np.save(out + ".y.npy", np.concatenate(ys))
    np.save(out + ".m.npy", np.concatenate(ws))
    with open(out + ".songs.json", "w") as f:
        json.dump({"songs": songs, "dropped": dropped}, f)
    hours = first * HOP / 3600.0
    print("%s: %d songs, %d frames (%.2f h), %d dropped for tuning %s"
          % (out, len(songs), first, hours, len(dropped), dropped[:10]))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "pack":
        pack(sys.argv[2], sys.argv[3])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
