#!/usr/bin/python3
"""Generates, renders and analyses songs for training or validation.

    render.py OUT_DIR FIRST_SEED COUNT [--set train|validation] [--jobs 4]
              [--source songgen|mma] [--features PATH] [--keep-audio]

For each seed: songgen.py (or mmagen.py, whose songs are named mma-...)
writes the MIDI file and the labels; the training
set is rendered by fluidsynth with the FluidR3 General MIDI soundfont at
44.1 kHz mostly and at 22.05 or 48 kHz otherwise, and augmented (gain,
compression, EQ tilt, reverb, mono downmix, noise at 15-45 dB SNR); the
validation set is rendered by timidity with the freepats patches, clean,
and its audio is kept for the engine-level evaluation. The synthesisers'
silent tail is cut at the labels' end plus one second. The chord network's
input then comes from pelmo-features, the engine's own front end. Everything
random is drawn from the seed, so a run is reproducible.
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import sys

import numpy as np
from scipy.io import wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mmagen  # noqa: E402
import songgen  # noqa: E402

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
FREEPATS = "/etc/timidity/freepats.cfg"
DEFAULT_FEATURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "train",
                                "tools", "pelmo-features", "pelmo-features")


def run(command):
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise RuntimeError("%s: %s" % (command[0], done.stderr.decode(errors="replace").strip()[-500:]))


def sox_effects(rng, rate):
    """An augmentation chain for sox, drawn from rng."""
    effects = []
    if rng.random() < 0.3:
        effects += ["compand", "0.01,0.25", "6:-60,-60,-30,-18,-10,-8,0,-6", "-3"]
    if rng.random() < 0.7:
        # An EQ tilt: a low shelf and a high shelf in opposite directions.
        tilt = rng.uniform(-8, 8)
        effects += ["bass", "%.2f" % tilt, "treble", "%.2f" % -tilt]
    if rng.random() < 0.25:
        effects += ["reverb", str(rng.randint(20, 70))]
    if rng.random() < 0.15 and rate > 30000:
        effects += ["lowpass", str(rng.choice([4000, 6000, 8000]))]
    if rng.random() < 0.15:
        effects += ["channels", "1"]
    effects += ["gain", "-n", "%.2f" % -rng.uniform(1, 20)]
    return effects


def coloured_noise(rng, shape, colour):
    nrng = np.random.default_rng(rng.randrange(1 << 30))
    white = nrng.standard_normal(shape).astype(np.float32)
    if colour == "white":
        return white
    # Pink-ish or brown-ish: shape the spectrum by 1/f^a.
    a = 0.5 if colour == "pink" else 1.0
    spectrum = np.fft.rfft(white, axis=0)
    f = np.arange(spectrum.shape[0], dtype=np.float32)
    f[0] = 1.0
    spectrum /= (f ** a)[:, None] if spectrum.ndim == 2 else f ** a
    return np.fft.irfft(spectrum, n=shape[0], axis=0).astype(np.float32)


def add_noise(rng, path):
    rate, audio = wavfile.read(path)
    audio = audio.astype(np.float32)
    snr = rng.uniform(15, 45)
    signal = float(np.sqrt(np.mean(audio ** 2))) if audio.size else 0.0
    if signal <= 0:
        return
    noise = coloured_noise(rng, audio.shape, rng.choice(["white", "pink", "brown"]))
    noise *= signal / (float(np.sqrt(np.mean(noise ** 2))) * 10 ** (snr / 20.0))
    mixed = audio + noise
    peak = float(np.max(np.abs(mixed)))
    if peak > 0.99:
        mixed *= 0.99 / peak
    wavfile.write(path, rate, mixed.astype(np.float32))


def one_song(job):
    seed, out_dir, validation, source, features, keep_audio = job
    name = ("val-%06d" if validation else "train-%06d") % seed
    if source == "mma":
        name = "mma-" + name
    stem = os.path.join(out_dir, name)
    if os.path.exists(stem + ".feat"):
        return name, None
    try:
        desc = (mmagen if source == "mma" else songgen).write_song(seed, stem, validation)
        rng = random.Random(seed * 104729 + 17)
        raw = stem + ".raw.wav"
        end = desc["end"] + 1.0
        if validation:
            rate = rng.choice([44100, 44100, 22050, 48000])
            # timidity drops a song's leading silence unless told not to,
            # which would put every chord early against the labels.
            run(["timidity", "-c", FREEPATS, "--preserve-silence", "-s", str(rate), "-Ow", "-o", raw,
                 stem + ".mid"])
            effects = ["gain", "-n", "-1"]
        else:
            rate = rng.choices([44100, 22050, 48000], weights=[6, 2, 2])[0]
            run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(rate), "-O", "float", "-F", raw,
                 SOUNDFONT, stem + ".mid"])
            effects = sox_effects(rng, rate)
        audio = stem + ".wav"
        run(["sox", "-V1", raw, "-e", "floating-point", "-b", "32", audio, "trim", "0", "%.3f" % end] + effects)
        os.remove(raw)
        if not validation and rng.random() < 0.6:
            add_noise(rng, audio)
        run([features, audio, stem + ".feat.tmp"])
        os.replace(stem + ".feat.tmp", stem + ".feat")
        if not (validation or keep_audio):
            os.remove(audio)
        elif validation:
            # The evaluation reads 16-bit audio like any other file.
            run(["sox", "-V1", audio, "-b", "16", stem + ".flac"])
            os.remove(audio)
        return name, None
    except Exception as error:  # report and go on: one bad song must not stop a run
        return name, str(error)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("first_seed", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("--set", choices=("train", "validation"), default="train")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--source", choices=("songgen", "mma"), default="songgen")
    parser.add_argument("--features", default=DEFAULT_FEATURES)
    parser.add_argument("--keep-audio", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    jobs = [(s, args.out_dir, args.set == "validation", args.source, os.path.abspath(args.features),
             args.keep_audio)
            for s in range(args.first_seed, args.first_seed + args.count)]
    failures = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for k, (name, error) in enumerate(pool.map(one_song, jobs, chunksize=1)):
            if error:
                failures += 1
                print("%s: %s" % (name, error), flush=True)
            if (k + 1) % 50 == 0:
                print("%d/%d songs" % (k + 1, len(jobs)), flush=True)
    print("done: %d songs, %d failed" % (len(jobs), failures), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
