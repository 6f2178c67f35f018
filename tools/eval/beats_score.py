#!/usr/bin/python3
"""Scores beat and onset estimates against the truth files of beats-fixtures
with mir_eval 0.7, one row per case and a mean.

    beats_score.py TRUTH_DIR ESTIMATE_DIR [--marks]
    beats_score.py --self-test

ESTIMATE_DIR holds NAME.beats (one time in seconds per line) and, where
onsets were estimated, NAME.onsets. Every NAME.beats there is scored against
TRUTH_DIR/NAME.*.

--marks: the estimates are a tracker's marks, one every half beat, with the
tempo it reported in NAME.tempo. Beat F, CMLc and CMLt are then scored
against the half-beat grid of the reported tempo, AMLc and AMLt against the
beats. Without it (peers that output beats) everything is scored against the
beats.

The metric functions are called directly: mir_eval's beat.evaluate drops
every beat before 5 s, which would gut short fixtures.

Run it with Debian's /usr/bin/python3, which sees Debian's python3-mir-eval.
"""

import math
import os
import sys
import warnings

import numpy as np
import mir_eval

ONSET_WINDOW = 0.05


def load(path):
    return np.asarray(mir_eval.io.load_events(path), dtype=float)


def mark_grid(half_beats, reported_tempo):
    """The half-beat marks at the reported tempo, which lies a power of two
    away from the true one: every second half beat for half the tempo, the
    half beats split evenly for twice the tempo (exact at a steady tempo,
    within microseconds on the fixtures' ramps)."""
    if half_beats.size < 2:
        return half_beats
    true_tempo = 30.0 / np.median(np.diff(half_beats))
    octaves = int(round(math.log2(reported_tempo / true_tempo)))
    if octaves <= 0:
        return half_beats[::2 ** -octaves]
    split = 2 ** octaves
    steps = np.arange(split) / split
    grid = (half_beats[:-1, None] + np.diff(half_beats)[:, None] * steps).ravel()
    return np.append(grid, half_beats[-1])


def score_beats(beats, estimate, grid=None):
    """Beat F, CMLc, CMLt, AMLc, AMLt. With a grid, F and the CML scores
    are taken against the grid and the AML scores against the beats."""
    if grid is None:
        grid = beats
    f = mir_eval.beat.f_measure(grid, estimate)
    cmlc, cmlt, _, _ = mir_eval.beat.continuity(grid, estimate)
    _, _, amlc, amlt = mir_eval.beat.continuity(beats, estimate)
    return [f, cmlc, cmlt, amlc, amlt]


def score_onsets(onsets, estimate):
    return mir_eval.onset.f_measure(onsets, estimate, window=ONSET_WINDOW)[0]


COLUMNS = ["beatF", "CMLc", "CMLt", "AMLc", "AMLt", "onsetF"]


def format_row(name, values):
    cells = ["%7s" % "-" if math.isnan(v) else "%7.4f" % v for v in values]
    return "%-28s" % name + "".join(cells)


def score_dirs(truth_dir, estimate_dir, marks):
    names = sorted(f[:-len(".beats")] for f in os.listdir(estimate_dir) if f.endswith(".beats"))
    if not names:
        sys.exit("beats_score.py: no .beats files in " + estimate_dir)
    print("%-28s" % "case" + "".join("%7s" % c for c in COLUMNS))
    rows = []
    for name in names:
        truth = os.path.join(truth_dir, name)
        est = os.path.join(estimate_dir, name)
        if not os.path.exists(truth + ".beats"):
            sys.exit("beats_score.py: no truth for " + name + " in " + truth_dir)
        beats = load(truth + ".beats")
        estimate = load(est + ".beats")
        grid = None
        if marks:
            if not os.path.exists(est + ".tempo"):
                sys.exit("beats_score.py: --marks needs the reported tempo in " + est + ".tempo")
            grid = mark_grid(load(truth + ".halfbeats"), float(load(est + ".tempo")[0]))
        row = score_beats(beats, estimate, grid)
        if os.path.exists(est + ".onsets"):
            row.append(score_onsets(load(truth + ".onsets"), load(est + ".onsets")))
        else:
            row.append(float("nan"))
        rows.append(row)
        print(format_row(name, row))
    table = np.array(rows)
    means = [np.nan if np.isnan(col).all() else np.nanmean(col) for col in table.T]
    print(format_row("mean", means))


# --- Self-test -----------------------------------------------------------
# A reference every 0.5 s from 0 to 29.5 s and estimates with known scores.
# The C++ F-measure is checked against the values this prints.

MASK = (1 << 64) - 1


class SplitMix64:
    """The fixtures' generator (support/rhythm/Random), seeded plainly."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        return float(self.next() >> 11) * 2.0 ** -53


def jittered(reference, seed, width):
    rng = SplitMix64(seed)
    return np.array([t + (rng.uniform() - 0.5) * width for t in reference])


def random_times(seed, count):
    rng = SplitMix64(seed)
    return np.sort(np.array([rng.uniform() * 30.0 for _ in range(count)]))


def self_test_table():
    ref = np.arange(60) * 0.5
    return ref, [
        ("reference", ref),
        ("shifted 60 ms", ref + 0.06),
        ("shifted 80 ms", ref + 0.08),
        ("off-beat", ref + 0.25),
        ("double tempo", np.arange(120) * 0.25),
        ("half tempo", np.arange(30) * 1.0),
        ("one dropped", np.delete(ref, 30)),
        ("empty", np.array([])),
        ("each twice 30 ms apart", np.sort(np.concatenate([ref, ref + 0.03]))),
        ("jittered 80 ms seed 1", jittered(ref, 1, 0.16)),
        ("jittered 120 ms seed 2", jittered(ref, 2, 0.24)),
        ("random 60 seed 3", random_times(3, 60)),
        ("random 90 seed 4", random_times(4, 90)),
    ]


# Values stated by the beat-metric conventions: F, then CMLc, CMLt, AMLc, AMLt
# (None where not stated).
EXPECTED = {
    "reference": (1.0, None, None, None, None),
    "shifted 60 ms": (1.0, None, None, None, None),
    "shifted 80 ms": (0.0, None, 1.0, None, None),
    "off-beat": (0.0, None, 0.0, None, 0.98333),
    "double tempo": (0.66667, None, None, None, 0.99167),
    "half tempo": (0.66667, None, None, None, 1.0),
    "one dropped": (0.9916, 0.5, 0.96667, None, None),
    "empty": (0.0, 0.0, 0.0, 0.0, 0.0),
    "each twice 30 ms apart": (0.66667, None, None, None, None),
}


def self_test():
    ref, cases = self_test_table()
    failures = 0
    print("%-26s %-20s %8s %8s %8s %8s" % ("estimate", "F", "CMLc", "CMLt", "AMLc", "AMLt"))
    for name, est in cases:
        scores = score_beats(ref, est)
        print("%-26s %-20r %8.5f %8.5f %8.5f %8.5f" % (name, scores[0], *scores[1:]))
        for want, got, label in zip(EXPECTED.get(name, ()), scores, ["F", "CMLc", "CMLt", "AMLc", "AMLt"]):
            if want is not None and abs(got - want) > 5e-5:
                print("  FAIL %s: %s is %r, expected %r" % (name, label, got, want))
                failures += 1

    # One to one and maximal: pairing each estimate with its nearest
    # reference would match only one of these.
    f = mir_eval.beat.f_measure(np.array([0.0, 0.1]), np.array([0.06, 0.13]))
    print("%-26s %r" % ("crossed pairs", f))
    if f != 1.0:
        print("  FAIL crossed pairs: F is %r, expected 1.0" % f)
        failures += 1

    # The marks of a tracker reporting 120 BPM on this reference, and the
    # grids of the reported tempi a power of two away.
    half_beats = np.arange(120) * 0.25
    for tempo, want in [(117.0, half_beats), (60.0, ref), (30.0, ref[::2]), (245.0, np.arange(239) * 0.125)]:
        got = mark_grid(half_beats, tempo)
        if got.shape != want.shape or not np.allclose(got, want, rtol=0, atol=1e-12):
            print("  FAIL mark grid at %r BPM" % tempo)
            failures += 1

    onsets = score_onsets(ref, ref + 0.04), score_onsets(ref, ref + 0.06)
    print("%-26s %r, %r" % ("onsets shifted 40, 60 ms", *onsets))
    if onsets != (1.0, 0.0):
        print("  FAIL onset window: expected 1.0 and 0.0")
        failures += 1

    if failures:
        sys.exit("beats_score.py: self-test failed (%d)" % failures)
    print("self-test passed")


def main(argv):
    warnings.simplefilter("ignore")  # mir_eval warns about empty estimates
    if argv == ["--self-test"]:
        self_test()
    elif len(argv) in (2, 3) and (len(argv) == 2 or argv[2] == "--marks"):
        score_dirs(argv[0], argv[1], len(argv) == 3)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
