#!/usr/bin/python3
"""Trains the chord network on packed data sets (dataset.py pack).

    train.py --train DATA/train --val DATA/val --out RUN_DIR [--epochs 30]
             [--seed 1] [--threads 4] [--eq 0.5] [--init STATE_DICT]
             [--dropout 0.5]

Binary cross-entropy on the logits of the 24 outputs, random crops of 256
frames, batches of 16, Adam, gradient clipping; --transpose moves a share
of the crops by up to 3 semitones, --eq hears a share through a random gain
curve over the bands. Every epoch writes RUN_DIR/last.pt (the model, the
optimiser, the random states: a run started again with the same arguments
resumes there), RUN_DIR/epoch-NN.pt (that epoch's state_dict, which
tools/model/export.py --state-dict reads) and, when the validation figures
improve, RUN_DIR/best.pt. --init starts a new run from such weights (a
fresh optimiser and schedule) instead of at random. --dropout trains with
another rate than the network's own 0.5 in its four dropout layers; it
changes nothing when predicting.

Validation figures, over the chord frames of the validation songs:
  bass    the argmax of outputs 0-11 is the target bass pitch class
  treble  the outputs 12-23 above 0.5 are exactly the chord's pitch classes
  N       on no-chord frames, the mean output (1 is the target)

Start it with OpenBLAS and jemalloc, which make it about ten times faster:
  LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/openblas-openmp \\
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libjemalloc.so.2 \\
  MALLOC_CONF=dirty_decay_ms:-1,muzzy_decay_ms:-1 nohup /usr/bin/python3 train.py ...
"""

import argparse
import json
import math
import os
import random
import sys
import time

import numpy as np
import torch
from torch import nn

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "model"))
from export import ChordNet, PRESETS  # noqa: E402

# The front end maps normalised band energies onto [1e-7, 1] before log10,
# so an empty band reads -7.
ENERGY_FLOOR = 1e-7
ENERGY_SCALE = 1.0 - ENERGY_FLOOR
EMPTY_BAND = math.log10(ENERGY_FLOOR)
BANDS_PER_SEMITONE = 3


def load(stem):
    x = np.load(stem + ".x.npy", mmap_mode="r")
    y = np.load(stem + ".y.npy")
    m = np.load(stem + ".m.npy")
    with open(stem + ".songs.json") as f:
        songs = json.load(f)["songs"]
    return np.array(x, dtype=np.float32), y, m, songs


def transpose(x, y, semitones):
    """Moves a crop by whole semitones: the bands by three each (the empty
    value comes in at the edge), the targets' pitch classes with them."""
    if semitones == 0:
        return x, y
    n = semitones * BANDS_PER_SEMITONE
    out = np.full_like(x, EMPTY_BAND)
    if n > 0:
        out[:, n:] = x[:, :-n]
    else:
        out[:, :n] = x[:, -n:]
    yy = np.concatenate([np.roll(y[:, :12], semitones, axis=1), np.roll(y[:, 12:], semitones, axis=1)], axis=1)
    return out, yy


def spectral_envelope(rng, bands):
    """A random smooth gain curve over the bands, in log10 of magnitude: a
    tilt of up to 6 dB either way at the ends and one to three bumps of up
    to 6 dB, each a quarter of an octave to an octave and a half wide. Other
    instruments, rooms and mixes weigh a note's partials differently; a
    crop heard through such a curve keeps its chord."""
    position = np.linspace(-1.0, 1.0, bands)
    curve = rng.uniform(-0.3, 0.3) * position
    for _ in range(int(rng.integers(1, 4))):
        centre, width = rng.uniform(-1.0, 1.0), rng.uniform(0.1, 0.6)
        curve += rng.uniform(-0.3, 0.3) * np.exp(-0.5 * ((position - centre) / width) ** 2)
    return curve.astype(np.float32)


def equalise(x, curve):
    """Applies a gain curve to a crop of features: back to the normalised
    energies, through the curve, back to the crop's own peak and to the
    front end's scale."""
    energy = np.maximum(10.0 ** x - ENERGY_FLOOR, 0.0) * 10.0 ** curve
    peak = energy.max()
    if peak > 0.0:
        energy *= 10.0 ** x.max() / peak
    return np.log10(np.minimum(energy, 1.0) * ENERGY_SCALE + ENERGY_FLOOR).astype(np.float32)


def batches(rng, data, crop, batch, steps, transpose_share, eq_share):
    x, y, m, songs = data
    weights = np.array([s["frames"] for s in songs], dtype=np.float64)
    weights /= weights.sum()
    for _ in range(steps):
        xb = np.empty((batch, crop, x.shape[1]), dtype=np.float32)
        yb = np.empty((batch, crop, 24), dtype=np.float32)
        mb = np.empty((batch, crop), dtype=np.float32)
        for b in range(batch):
            song = songs[rng.choice(len(songs), p=weights)]
            start = song["first"] + rng.integers(0, max(1, song["frames"] - crop + 1))
            end = min(start + crop, song["first"] + song["frames"])
            xs, ys, ms = x[start:end], y[start:end], m[start:end]
            if rng.random() < transpose_share:
                xs, ys = transpose(xs, ys, int(rng.integers(-3, 4)))
            # Without the gain curves the crops draw what they always did.
            if eq_share > 0.0 and rng.random() < eq_share:
                xs = equalise(xs, spectral_envelope(rng, x.shape[1]))
            k = end - start
            xb[b, :k], yb[b, :k], mb[b, :k] = xs, ys, ms
            # A song shorter than the crop: pad with silence that does not count.
            xb[b, k:], yb[b, k:], mb[b, k:] = EMPTY_BAND, 1.0, 0.0
        yield torch.from_numpy(xb), torch.from_numpy(yb), torch.from_numpy(mb)


def evaluate(model, data):
    x, y, m, songs = data
    model.eval()
    counts = dict(chord=0, bass=0, treble=0, n=0)
    n_sum = 0.0
    with torch.no_grad():
        for s in songs:
            a, b = s["first"], s["first"] + s["frames"]
            p = torch.sigmoid(model(torch.from_numpy(np.asarray(x[a:b], dtype=np.float32))[None]))[0].numpy()
            t, w = y[a:b], m[a:b] > 0
            chord = w & (t[:, 12:].sum(1) < 12)
            none = w & ~chord
            bass_target = np.argmax(t[:, :12], axis=1)
            # Bass targets are one-hot on chord frames.
            counts["chord"] += int(chord.sum())
            counts["bass"] += int((np.argmax(p[:, :12], axis=1) == bass_target)[chord].sum())
            counts["treble"] += int(np.all((p[:, 12:] > 0.5) == (t[:, 12:] > 0), axis=1)[chord].sum())
            counts["n"] += int(none.sum())
            n_sum += float(p[none].mean(axis=1).sum()) if none.any() else 0.0
    model.train()
    return {"bass": counts["bass"] / max(1, counts["chord"]),
            "treble": counts["treble"] / max(1, counts["chord"]),
            "n_mean": n_sum / max(1, counts["n"]),
            "chord_frames": counts["chord"], "n_frames": counts["n"]}


def learning_rate(epoch, epochs, base):
    """Constant, then down by 3 and by 10 in the last third and sixth."""
    if epoch >= epochs - max(1, epochs // 6):
        return base / 10.0
    if epoch >= epochs - max(1, epochs // 3):
        return base / 3.0
    return base


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--train", required=True)
    parser.add_argument("--val", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--epochs", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--crop", type=int, default=256)
    parser.add_argument("--batch", type=int, default=16)
    parser.add_argument("--lr", type=float, default=1e-3)
    parser.add_argument("--clip", type=float, default=1.0)
    parser.add_argument("--transpose", type=float, default=0.3, help="share of crops moved by up to 3 semitones")
    parser.add_argument("--eq", type=float, default=0.0, help="share of crops heard through a random gain curve")
    parser.add_argument("--init", help="a state_dict (best.pt) to start a new run from")
    parser.add_argument("--dropout", type=float, default=0.5,
                        help="dropout rate while training (the network's own is 0.5; predicting ignores it)")
    args = parser.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    random.seed(args.seed)
    os.makedirs(args.out, exist_ok=True)
    train, val = load(args.train), load(args.val)
    frames = len(train[0])
    steps = int(math.ceil(frames / (args.crop * args.batch)))
    print("train: %d songs, %d frames; validation: %d songs, %d frames; %d steps per epoch"
          % (len(train[3]), frames, len(val[3]), len(val[0]), steps), flush=True)

    model = ChordNet(**PRESETS["full"]).to(memory_format=torch.channels_last)
    model.drop.p = args.dropout
    optimiser = torch.optim.Adam(model.parameters(), lr=args.lr)
    loss_fn = nn.BCEWithLogitsLoss(reduction="none")
    rng = np.random.default_rng(args.seed)
    first_epoch, best, history = 0, -1.0, []
    last = os.path.join(args.out, "last.pt")
    if os.path.exists(last):
        state = torch.load(last)
        model.load_state_dict(state["model"])
        optimiser.load_state_dict(state["optimiser"])
        rng.bit_generator.state = state["rng"]
        torch.set_rng_state(state["torch_rng"])
        first_epoch, best, history = state["epoch"] + 1, state["best"], state["history"]
        print("resumed after epoch %d (best %.4f)" % (state["epoch"], best), flush=True)
    elif args.init:
        model.load_state_dict(torch.load(args.init))
        print("started from %s" % args.init, flush=True)

    model.train()
    for epoch in range(first_epoch, args.epochs):
        lr = learning_rate(epoch, args.epochs, args.lr)
        for group in optimiser.param_groups:
            group["lr"] = lr
        began, total, count = time.time(), 0.0, 0
        for xb, yb, mb in batches(rng, train, args.crop, args.batch, steps, args.transpose, args.eq):
            logits = model(xb)
            loss = (loss_fn(logits, yb).mean(dim=2) * mb).sum() / mb.sum().clamp(min=1.0)
            optimiser.zero_grad()
            loss.backward()
            nn.utils.clip_grad_norm_(model.parameters(), args.clip)
            optimiser.step()
            total += float(loss)
            count += 1
        seconds = time.time() - began
        figures = evaluate(model, val)
        score = (figures["bass"] + figures["treble"]) / 2.0
        figures.update(epoch=epoch, loss=total / count, lr=lr, seconds=seconds,
                       frames_per_second=steps * args.crop * args.batch / seconds)
        history.append(figures)
        # Every epoch's weights: a run is shipped at the end of its schedule,
        # and the epochs along it are compared through the whole engine.
        torch.save(model.state_dict(), os.path.join(args.out, "epoch-%02d.pt" % epoch))
        if score > best:
            best = score
            torch.save(model.state_dict(), os.path.join(args.out, "best.pt"))
            with open(os.path.join(args.out, "best.json"), "w") as f:
                json.dump(figures, f)
        torch.save({"model": model.state_dict(), "optimiser": optimiser.state_dict(), "rng": rng.bit_generator.state,
                    "torch_rng": torch.get_rng_state(), "epoch": epoch, "best": best, "history": history}, last + ".tmp")
        os.replace(last + ".tmp", last)
        print("epoch %2d  loss %.4f  lr %.1e  bass %.4f  treble %.4f  N mean %.3f  %.0f s (%.0f frames/s)%s"
              % (epoch, figures["loss"], lr, figures["bass"], figures["treble"], figures["n_mean"], seconds,
                 figures["frames_per_second"], "  best" if score >= best else ""), flush=True)


if __name__ == "__main__":
    main()
