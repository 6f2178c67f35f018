#!/usr/bin/python3
"""Runs pelmo-analyse over a folder of audio files with reference chord
annotations and prints the weighted chord symbol recall with mir_eval 0.7.

    chord_eval.py FOLDER [--analyser PATH] [--vocabulary 0|1] [--merge]
                         [--beats | --tracker] [--jobs N] [--keep DIR]
    chord_eval.py --self-test

Every audio file in FOLDER (.wav, .aif, .aiff, .flac, .ogg, .mp3) whose
reference NAME.lab lies beside it (start, end, label per line, labels in the
usual Harte syntax) is analysed, by default without a beat grid (the
analyser's --no-grid), so that figures stay comparable across versions. With
--beats the beat file NAME.beats (one time per line) is handed to the
analyser instead; with --tracker the analyser's built-in beat tracker gives
the grid, as in the application.

Scores, per file and pooled over all files (weighted by duration):
  majmin   the estimated and reference labels mapped to major, minor and N
  tetrads  root and full quality (the extended vocabulary)
  seg      the segmentation quality, min(over-, under-segmentation)
A reference chord outside a comparison's vocabulary does not count for it.

Run it with Debian's /usr/bin/python3, which sees Debian's python3-mir-eval.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys

import numpy as np
import mir_eval

AUDIO_EXTENSIONS = (".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3")
COMPARISONS = (("majmin", mir_eval.chord.majmin), ("tetrads", mir_eval.chord.tetrads))
DEFAULT_ANALYSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "release",
                                "tools", "analyse", "pelmo-analyse")


def parse_segments(text):
    """The analyser's output: start, end, label, confidence per line."""
    intervals, labels = [], []
    for line in text.splitlines():
        if not line.strip():
            continue
        start, end, label, _confidence = line.split("\t")
        intervals.append((float(start), float(end)))
        labels.append(label)
    return np.asarray(intervals, dtype=float).reshape(-1, 2), labels


def compare(ref_intervals, ref_labels, est_intervals, est_labels):
    """Per comparison the (matched, counted) durations, and the seg score.
    The estimate is trimmed or padded with N to the reference's span."""
    est_intervals, est_labels = mir_eval.util.adjust_intervals(
        est_intervals, est_labels, ref_intervals.min(), ref_intervals.max(),
        mir_eval.chord.NO_CHORD, mir_eval.chord.NO_CHORD)
    intervals, ref_merged, est_merged = mir_eval.util.merge_labeled_intervals(
        ref_intervals, ref_labels, est_intervals, est_labels)
    durations = mir_eval.util.intervals_to_durations(intervals)
    scores = {}
    for name, function in COMPARISONS:
        comparison = function(ref_merged, est_merged)
        counted = comparison >= 0
        scores[name] = (float(np.sum(durations[counted] * comparison[counted])), float(np.sum(durations[counted])))
    scores["seg"] = float(mir_eval.chord.seg(ref_intervals, est_intervals))
    return scores, float(np.sum(durations))


def grid_options(beats, tracker):
    """The analyser's beat-grid options: a beat file, its own tracker, or no
    grid."""
    if beats:
        return ["--beats", beats]
    return [] if tracker else ["--no-grid"]


def analyse(analyser, audio, options, beats, tracker):
    command = [analyser] + options + grid_options(beats, tracker) + [audio]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(done.stderr.strip() or "%s exited with %d" % (analyser, done.returncode))
    return done.stdout


def find_cases(folder, with_beats):
    cases = []
    for name in sorted(os.listdir(folder)):
        stem, extension = os.path.splitext(name)
        lab = os.path.join(folder, stem + ".lab")
        if extension.lower() not in AUDIO_EXTENSIONS or not os.path.isfile(lab):
            continue
        beats = os.path.join(folder, stem + ".beats") if with_beats else None
        if beats and not os.path.isfile(beats):
            print("%s: no beat file, skipped" % name, file=sys.stderr)
            continue
        cases.append((stem, os.path.join(folder, name), lab, beats))
    return cases


def ratio(pair):
    matched, counted = pair
    return matched / counted if counted > 0 else float("nan")


def run(arguments):
    options = ["--vocabulary", str(arguments.vocabulary)] + (["--merge"] if arguments.merge else [])
    cases = find_cases(arguments.folder, arguments.beats)
    if not cases:
        print("no audio file with a .lab reference in %s" % arguments.folder, file=sys.stderr)
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        outputs = [pool.submit(analyse, arguments.analyser, audio, options, beats, arguments.tracker)
                   for _, audio, _, beats in cases]

    totals = {name: [0.0, 0.0] for name, _ in COMPARISONS}
    seg_total = [0.0, 0.0]
    failures = 0
    print("%-40s %8s %8s %8s" % ("file", "majmin", "tetrads", "seg"))
    for (stem, _, lab, _), output in zip(cases, outputs):
        try:
            text = output.result()
        except RuntimeError as error:
            print("%-40s failed: %s" % (stem, error))
            failures += 1
            continue
        if arguments.keep:
            with open(os.path.join(arguments.keep, stem + ".lab"), "w") as out:
                out.writelines("%s\t%s\t%s\n" % tuple(line.split("\t")[:3]) for line in text.splitlines())
        ref_intervals, ref_labels = mir_eval.io.load_labeled_intervals(lab)
        est_intervals, est_labels = parse_segments(text)
        scores, duration = compare(ref_intervals, ref_labels, est_intervals, est_labels)
        for name, _ in COMPARISONS:
            totals[name][0] += scores[name][0]
            totals[name][1] += scores[name][1]
        seg_total[0] += scores["seg"] * duration
        seg_total[1] += duration
        print("%-40s %8.4f %8.4f %8.4f" % (stem, ratio(scores["majmin"]), ratio(scores["tetrads"]), scores["seg"]))
    print("%-40s %8.4f %8.4f %8.4f" % ("ALL (duration-weighted)", ratio(totals["majmin"]), ratio(totals["tetrads"]),
                                       ratio(seg_total)))
    return 1 if failures else 0


def self_test():
    ref = np.array([[0.0, 2.0], [2.0, 4.0]])
    scores, duration = compare(ref, ["C:maj", "A:min7"], np.array([[0.0, 4.0]]), ["C:maj7"])
    assert duration == 4.0
    assert ratio(scores["majmin"]) == 0.5, scores
    assert ratio(scores["tetrads"]) == 0.0, scores
    scores, _ = compare(ref, ["C:maj", "A:min7"], np.array([[0.0, 2.0], [2.0, 4.5]]), ["C:maj", "A:min7"])
    assert ratio(scores["majmin"]) == 1.0 and ratio(scores["tetrads"]) == 1.0 and scores["seg"] == 1.0, scores
    intervals, labels = parse_segments("0.000000\t1.500000\tN\t0.5\n1.500000\t3.000000\tC#:min7\t0.25\n")
    assert labels == ["N", "C#:min7"] and intervals.tolist() == [[0.0, 1.5], [1.5, 3.0]]
    assert grid_options(None, False) == ["--no-grid"] and grid_options(None, True) == []
    assert grid_options("a.beats", False) == ["--beats", "a.beats"]
    print("self-test passed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    parser = argparse.ArgumentParser(description="Weighted chord symbol recall of pelmo-analyse.")
    parser.add_argument("folder")
    parser.add_argument("--analyser", default=DEFAULT_ANALYSER)
    parser.add_argument("--vocabulary", type=int, choices=(0, 1), default=1)
    parser.add_argument("--merge", action="store_true")
    grid = parser.add_mutually_exclusive_group()
    grid.add_argument("--beats", action="store_true", help="use NAME.beats beside each audio file")
    grid.add_argument("--tracker", action="store_true", help="use the analyser's own beat tracker")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--keep", help="also write each estimate as DIR/NAME.lab")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
