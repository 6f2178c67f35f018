#!/usr/bin/python3
"""Songs arranged by MMA (Musical MIDI Accompaniment) from random chord
charts, for training the chord network on accompaniment written by people:
grooves of rock, jazz, latin, country, waltzes and more, with their own
voicings, walking bass, strums and arpeggios.

    mmagen.py SEED OUT_STEM [--set train|validation]

writes the same OUT_STEM.mid, .lab and .json as songgen.py. The chart (key,
tempo, chords and their lengths, inversions, no-chord stretches) comes from
songgen's timeline; one groove of MMA's standard library in 3/4 or 4/4 plays
it, sometimes switching to a variation halfway, and half the songs carry
songgen's melody on a channel the groove leaves free. A no-chord stretch is
drums alone or silence. The whole song is detuned by one offset within +-45
cents (pitch bend on every melodic channel), and the validation set's
instruments are moved to the nearest program the validation synthesiser has.

The bass target is the chord's own bass (its root, or the note of its
inversion) throughout. songgen's bass lines hold the chord's bass, so there
the lowest sounding harmony note is that bass nearly always (94 % of chord
frames); MMA's bass lines move within the chord (root and fifth, walking
lines, short notes that leave the comping lowest), and the lowest sounding
note is the chord's bass on only half of the frames, while a listener, and
an annotator, still hears the chord's bass through them.
"""

import functools
import os
import random
import re
import subprocess
import tempfile

import mido

import songgen

GROOVE_LIBRARY = "/usr/share/mma/lib/stdlib"
# The engine's qualities (and the few it cannot name) as MMA spells them.
MMA_SUFFIX = {
    "maj": "", "min": "m", "dim": "mb5", "aug": "aug", "maj7": "M7", "min7": "m7", "7": "7",
    "dim7": "dim7", "hdim7": "m7b5", "maj6": "6", "min6": "m6", "sus2": "sus2", "sus4": "sus4", "9": "9",
}
NOTE_NAMES = "C C# D Eb E F F# G Ab A Bb B".split()
# Grooves that are not a song's body, or no music.
SKIPPED_GROOVE = re.compile(r"intro|end|fill|break|metronome|none", re.IGNORECASE)


@functools.lru_cache(maxsize=None)
def grooves():
    """(name, beats per bar, file) of every body groove in 3/4 or 4/4, sorted."""
    found = []
    for file in sorted(os.listdir(GROOVE_LIBRARY)):
        if not file.endswith(".mma"):
            continue
        times, names = set(), []
        with open(os.path.join(GROOVE_LIBRARY, file), errors="replace") as f:
            for line in f:
                words = line.replace("/", " ").split()
                if len(words) >= 2 and words[0].lower() == "time":
                    times.add(words[1])
                elif len(words) >= 3 and words[0].lower() == "timesig":
                    # 6/8 written as four beats: not the chart's beats
                    times.add(words[1] if words[2] == "4" else "/".join(words[1:3]))
                elif len(words) >= 2 and words[0].lower() == "defgroove":
                    names.append(words[1])
        if len(times) == 1 and times <= {"3", "4"}:
            found += [(n, int(next(iter(times))), file) for n in names if not SKIPPED_GROOVE.search(n)]
    return sorted(found)


def chord_name(chord):
    root, quality, inversion = chord
    name = NOTE_NAMES[root] + MMA_SUFFIX[quality]
    if inversion:
        name += "/" + NOTE_NAMES[(root + songgen.QUALITIES[quality][inversion]) % 12]
    return name


def chart(timeline, beats_per_bar, rng):
    """MMA's bar lines: a chord, '/' to hold, 'z' for drums alone, 'z!' for silence."""
    slots = []
    for _beat, length, chord in timeline:
        if chord is None:
            first = rng.choice(["z", "z!"])
        else:
            first = chord_name(chord)
        slots += [first] + ["/"] * (length - 1)
    # A bar is whole: the last chord holds to its end.
    slots += ["/"] * (-len(slots) % beats_per_bar)
    return [" ".join(slots[i:i + beats_per_bar]) for i in range(0, len(slots), beats_per_bar)]


def nearest_program(program, allowed):
    family = [p for p in allowed if p // 8 == program // 8]
    return min(family or allowed, key=lambda p: (abs(p - program), p))


def retune(mid, cents, allowed):
    """Detunes every melodic channel by cents and, for the validation
    synthesiser, moves programs it lacks to the nearest one it has. MMA sets
    a channel's program where the track first plays: the bend goes there."""
    for track in mid.tracks:
        out, carry = [], 0
        for msg in track:
            if msg.type == "pitchwheel":  # ours is the only bend
                carry += msg.time
                continue
            msg = msg.copy(time=msg.time + carry)
            carry = 0
            out.append(msg)
            if msg.type == "program_change" and msg.channel != 9:
                if allowed is not None and msg.program not in allowed:
                    out[-1] = msg.copy(program=nearest_program(msg.program, allowed))
                out += songgen.detune_messages(msg.channel, cents)
        track[:] = out


def melody_track(song, timeline, mid, allowed):
    """songgen's melody, on a channel the groove leaves free."""
    rng = song.rng
    used = {m.channel for track in mid.tracks for m in track if hasattr(m, "channel")}
    channel = min(set(range(16)) - used - {9})
    song.events, song.harmony_candidates = {}, []
    song.setup_channel(channel, rng.choice([p for p in songgen.TRAIN_MELODY if allowed is None or p in allowed]),
                       rng.randint(60, 110))
    song.melody(channel, timeline, rng.randint(64, 76), rng.randint(60, 100))
    track, last = mido.MidiTrack([mido.MetaMessage("track_name", name="Melody")]), 0
    for tick, _, msg in sorted(song.events[channel], key=lambda e: (e[0], e[1])):
        tick = tick * mid.ticks_per_beat // songgen.TICKS
        track.append(msg.copy(time=tick - last))
        last = tick
    return track


def write_song(seed, stem, validation=False):
    song = songgen.Song(seed, validation)
    # A stream of its own, apart from songgen's songs of the same seed.
    rng = song.rng = random.Random("mma-%d-%d" % (seed, validation))
    groove, beats_per_bar, groove_file = rng.choice(grooves())
    song.beats_per_bar = beats_per_bar
    song.key = rng.randrange(12)
    song.minor = rng.random() < 0.4
    song.bpm = rng.randint(60, 180)
    song.length_s = rng.uniform(30, 75)
    song.cents = rng.uniform(-45, 45)
    song.chromatic_share = rng.choice([0.1, 0.2, 0.3, 0.45])
    song.inversion_share = rng.choice([0.0, 0.1, 0.2, 0.3])
    song.n_share = rng.choice([0.0, 0.04, 0.08, 0.12])
    timeline = song.make_timeline()
    bars = chart(timeline, beats_per_bar, rng)
    total_beats = len(bars) * beats_per_bar
    beat, length, chord = timeline[-1]
    timeline[-1] = (beat, total_beats - beat, chord)

    # MMA humanises (timing, velocity, skipped notes) from a random stream of its own.
    lines = ["RndSeed %d" % seed, "Tempo %d" % song.bpm, "Groove " + groove]
    variations = [g for g, _, file in grooves() if file == groove_file and g != groove]
    switch = len(bars) // 2 if variations and rng.random() < 0.4 else None
    for i, bar in enumerate(bars):
        if i == switch:
            lines.append("Groove " + rng.choice(variations))
        lines.append("%d %s" % (i + 1, bar))
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "song.mma"), "w") as f:
            f.write("\n".join(lines) + "\n")
        # A relative name: MMA writes it into the file, which stays the same per seed.
        done = subprocess.run(["mma", "-f", os.path.abspath(stem + ".mid"), "song.mma"], cwd=tmp,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0 or not os.path.exists(stem + ".mid"):
            raise RuntimeError("mma: " + done.stdout.decode(errors="replace").strip()[-500:])
    mid = mido.MidiFile(stem + ".mid")
    signatures = [m for m in mid.tracks[0] if m.type == "time_signature"]
    tempos = [m.tempo for m in mid.tracks[0] if m.type == "set_tempo"]
    if any(m.numerator != beats_per_bar for m in signatures) or len(set(tempos)) != 1:
        raise RuntimeError("groove %s: not one tempo in %d/4" % (groove, beats_per_bar))
    allowed = songgen.freepats_programs() if validation else None
    retune(mid, song.cents, allowed)
    if rng.random() < 0.5:
        mid.tracks.append(melody_track(song, timeline, mid, allowed))
    mid.save(stem + ".mid")

    # songgen's description at the tempo MMA wrote; no harmony notes, so
    # that the bass target is the chord's own.
    song.bpm = mido.tempo2bpm(tempos[0])
    song.timeline, song.total_beats = timeline, total_beats
    song.harmony_candidates = []
    desc = song.description()
    desc["groove"] = groove
    songgen.save_description(desc, stem)
    return desc


if __name__ == "__main__":
    songgen.main(__doc__, write_song)
