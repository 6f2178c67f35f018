#!/usr/bin/python3
"""Engine-level figures on the validation renders, and detuned copies of them.

    evaluate.py score FOLDER --analyser PATH [--jobs 4]
        runs tools/eval/chord_eval.py (extended vocabulary, no beat grid) and
        adds the no-chord recall: the share of the reference's N time that
        the analyser also calls N.
    evaluate.py detune FOLDER OUT CENTS [--select C]
        writes copies of FOLDER's songs moved by CENTS with sox's pitch
        effect, with their labels, for the songs whose own tuning offset
        plus CENTS stays within 45 cents (further out the song would be
        nearer the next semitone, and its labels a semitone off); the names
        of the songs taken go to OUT/songs.txt. With --select, the songs that
        a move by C would take (CENTS 0 then gives their in-tune originals,
        the figures to compare with).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import mir_eval

HERE = os.path.dirname(os.path.abspath(__file__))
CHORD_EVAL = os.path.join(HERE, "..", "eval", "chord_eval.py")


def n_recall(folder, estimates, only=None):
    matched = counted = 0.0
    for name in sorted(os.listdir(estimates)):
        if not name.endswith(".lab") or (only is not None and name[:-4] not in only):
            continue
        ref_i, ref_l = mir_eval.io.load_labeled_intervals(os.path.join(folder, name))
        est_i, est_l = mir_eval.io.load_labeled_intervals(os.path.join(estimates, name))
        est_i, est_l = mir_eval.util.adjust_intervals(est_i, est_l, ref_i.min(), ref_i.max(), "N", "N")
        intervals, r, e = mir_eval.util.merge_labeled_intervals(ref_i, ref_l, est_i, est_l)
        d = mir_eval.util.intervals_to_durations(intervals)
        ref_n = np.array([x == "N" for x in r])
        est_n = np.array([x == "N" for x in e])
        matched += float(d[ref_n & est_n].sum())
        counted += float(d[ref_n].sum())
    return matched / counted if counted else float("nan"), counted


def score(args):
    with tempfile.TemporaryDirectory() as keep:
        done = subprocess.run([sys.executable, CHORD_EVAL, args.folder, "--analyser", args.analyser,
                               "--vocabulary", "1", "--jobs", str(args.jobs), "--keep", keep],
                              capture_output=True, text=True)
        lines = done.stdout.splitlines()
        print("\n".join(lines[-1:] if not args.verbose else lines))
        if done.returncode != 0:
            print(done.stderr, file=sys.stderr)
        recall, seconds = n_recall(args.folder, keep)
        print("N recall %.4f over %.1f s of no-chord" % (recall, seconds))
    return done.returncode


def detune(args):
    os.makedirs(args.out, exist_ok=True)
    taken = []
    for name in sorted(os.listdir(args.folder)):
        if not name.endswith(".json"):
            continue
        stem = name[:-5]
        with open(os.path.join(args.folder, name)) as f:
            desc = json.load(f)
        select = args.cents if args.select is None else args.select
        if abs(desc["cents"] + select) > 45.0:
            continue
        audio = os.path.join(args.folder, stem + ".flac")
        if args.cents:
            subprocess.run(["sox", "-V1", audio, os.path.join(args.out, stem + ".flac"), "pitch", str(args.cents)],
                           check=True)
        else:
            shutil.copy(audio, args.out)
        shutil.copy(os.path.join(args.folder, stem + ".lab"), args.out)
        taken.append(stem)
    with open(os.path.join(args.out, "songs.txt"), "w") as f:
        f.write("\n".join(taken) + "\n")
    print("%d songs moved by %d cents" % (len(taken), args.cents))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("score")
    s.add_argument("folder")
    s.add_argument("--analyser", required=True)
    s.add_argument("--jobs", type=int, default=4)
    s.add_argument("--verbose", action="store_true")
    d = sub.add_parser("detune")
    d.add_argument("folder")
    d.add_argument("out")
    d.add_argument("cents", type=int)
    d.add_argument("--select", type=int)
    args = parser.parse_args()
    return score(args) if args.command == "score" else detune(args)


if __name__ == "__main__":
    sys.exit(main())
