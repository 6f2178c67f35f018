#!/usr/bin/python3
"""Compares the beat tracker of pelmo-analyse with two other trackers on the
rhythm fixtures, and times all three on the four-minute fixture.

    beats_compare.py [--build DIR] [--runs N] [NAME...]

NAME picks fixtures (beats-fixtures --list); by default every one. The
fixtures are written as WAV with their truth by beats-fixtures, then
tracked by:
  ours        pelmo-analyse --print-marks: the tracker's marks, one every
              half beat of the tempo it reports
  aubio       aubiotrack with its defaults (Debian's aubio-tools)
  qm          tools/eval/qm_beats.cpp, a host over Debian's libqm-dsp-dev
              (the complex-domain detection function with step 512 and frame
              1024, then TempoTrackV2), built here with g++; it also needs
              libsndfile1-dev
Both peers are GPL: they run as separate programs and are never linked into
this project. They and mir_eval are needed only here, not by the build or
CI:  apt-get install aubio-tools libqm-dsp-dev python3-mir-eval

Per case and over all cases (unweighted means):
  F, CMLt, AMLt  beat metrics of mir_eval 0.7 (tools/eval/beats_score.py);
                 ours: F and CMLt against the half beats of the tempo it
                 reports, AMLt against the beats; the peers against the beats
  Acc1, Acc2     tempo within 4 % of the true one, or of it times 2, 1/2, 3
                 or 1/3; a tracker's tempo is taken from its median interval
                 (ours: 30 s / the median mark interval), the true one from
                 the median interval of the true beats
  CCrec          chord-change recall: the share of true chord changes with an
                 estimate within 50 ms (chords change only on the estimates);
                 fixtures with pads only
The time of each program on band-stereo-4min is the best of --runs runs of
the whole program (start, reading the file, tracking).

Run it with Debian's /usr/bin/python3, which sees Debian's python3-mir-eval.
"""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import beats_score  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LONG_CASE = "band-stereo-4min"
TRACKERS = ("ours", "aubio", "qm")
COLUMNS = ("F", "CMLt", "AMLt", "Acc1", "Acc2", "CCrec")
CHORD_WINDOW = 0.05


def load(path):
    return np.atleast_1d(np.loadtxt(path, ndmin=1)) if os.path.getsize(path) > 0 else np.array([])


def parse_times(text):
    return np.array([float(line) for line in text.split()])


def median_tempo(times, seconds_per_beat_interval):
    """Tempo from the median interval; NaN for fewer than two times."""
    if times.size < 2:
        return float("nan")
    return 60.0 * seconds_per_beat_interval / float(np.median(np.diff(times)))


def tempo_accuracy(estimate, truth):
    if math.isnan(estimate):
        return 0.0, 0.0
    def close(factor):
        return abs(estimate - factor * truth) <= 0.04 * factor * truth
    return float(close(1.0)), float(any(close(f) for f in (1.0, 2.0, 0.5, 3.0, 1.0 / 3.0)))


def chord_change_recall(changes, estimate):
    if changes.size == 0:
        return float("nan")
    if estimate.size == 0:
        return 0.0
    nearest = np.min(np.abs(changes[:, None] - estimate[None, :]), axis=1)
    return float(np.mean(nearest <= CHORD_WINDOW))


def score(truth_stem, tracker, estimate):
    beats = load(truth_stem + ".beats")
    if tracker == "ours":
        # The marks lie every half beat: two intervals per beat.
        tempo = median_tempo(estimate, 0.5)
        grid = beats_score.mark_grid(load(truth_stem + ".halfbeats"), tempo) if not math.isnan(tempo) else None
    else:
        tempo = median_tempo(estimate, 1.0)
        grid = None
    f, _, cmlt, _, amlt = beats_score.score_beats(beats, estimate, grid)
    acc1, acc2 = tempo_accuracy(tempo, median_tempo(beats, 1.0))
    return [f, cmlt, amlt, acc1, acc2, chord_change_recall(load(truth_stem + ".chordchanges"), estimate)]


def commands(build, qm, wav):
    return {
        "ours": [os.path.join(build, "tools", "analyse", "pelmo-analyse"), "--print-marks", wav],
        "aubio": ["aubiotrack", "-i", wav],
        "qm": [qm, wav],
    }


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (command[0], done.stderr.strip()))
    return done.stdout


def best_time(command, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        run(command)
        best = min(best, time.perf_counter() - start)
    return best


def build_qm_host(work):
    host = os.path.join(work, "qm_beats")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qm_beats.cpp")
    # qm-dsp's headers include each other relative to its own folder.
    subprocess.run(["g++", "-O2", "-I/usr/include/qm-dsp", "-o", host, source, "-lqm-dsp", "-lsndfile"], check=True)
    return host


def format_row(name, values):
    return "%-26s" % name + "".join("%7s" % "-" if math.isnan(v) else "%7.3f" % v for v in values)


def main():
    parser = argparse.ArgumentParser(description="Beat tracker comparison on the rhythm fixtures.")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    warnings.simplefilter("ignore")  # mir_eval warns about empty estimates

    if shutil.which("aubiotrack") is None:
        sys.exit("beats_compare.py: aubiotrack missing (apt-get install aubio-tools)")
    fixtures_tool = os.path.join(arguments.build, "tools", "beats-fixtures", "beats-fixtures")
    names = arguments.names or run([fixtures_tool, "--list"]).split()

    with tempfile.TemporaryDirectory() as work:
        qm = build_qm_host(work)
        truth = os.path.join(work, "truth")
        run([fixtures_tool, truth] + names)
        rows = {tracker: [] for tracker in TRACKERS}
        for name in names:
            wav = os.path.join(truth, name + ".wav")
            for tracker, command in commands(arguments.build, qm, wav).items():
                estimate = parse_times(run(command))
                rows[tracker].append(score(os.path.join(truth, name), tracker, estimate))

        for tracker in TRACKERS:
            print("\n%s" % tracker)
            print("%-26s" % "case" + "".join("%7s" % c for c in COLUMNS))
            for name, row in zip(names, rows[tracker]):
                print(format_row(name, row))
            table = np.array(rows[tracker])
            print(format_row("mean", [np.nan if np.isnan(c).all() else np.nanmean(c) for c in table.T]))

        if LONG_CASE in names:
            wav = os.path.join(truth, LONG_CASE + ".wav")
            print("\ntime on %s (240 s of stereo at 44.1 kHz), best of %d runs of the whole program:"
                  % (LONG_CASE, arguments.runs))
            for tracker, command in commands(arguments.build, qm, wav).items():
                seconds = best_time(command, arguments.runs)
                print("  %-6s %7.3f s  %6.0f x real time" % (tracker, seconds, 240.0 / seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
