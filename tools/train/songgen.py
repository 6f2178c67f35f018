#!/usr/bin/python3
"""Random songs for training the chord network: a MIDI file and the exact
chord timeline it plays, both from one seed.

    songgen.py SEED OUT_STEM [--set train|validation]

writes OUT_STEM.mid, OUT_STEM.lab (Harte labels) and OUT_STEM.json (chord
segments, the harmony notes, the tuning offset), the last one being what the
frame targets are made from (dataset.py).

A song: one key (major or minor), a tempo of 60-180 BPM, 30-75 s of chords
of 1-8 beats, mostly diatonic with a good share of chromatic ones, every
quality the engine names plus a few it does not (sus2, sus4, 9), inversions,
stretches without harmony (silence or drums only), 1-2 comping instruments,
usually a bass line and drums, sometimes a melody with passing and
neighbouring tones; one tuning offset within +-45 cents for the whole song,
played by pitch bend.

The validation set draws its instruments only from the programs the
validation synthesiser's patch set has, so that no instrument is silently
replaced there.
"""

import argparse
import json
import random

import mido

TICKS = 480  # per beat

QUALITIES = {
    "maj": (0, 4, 7), "min": (0, 3, 7), "dim": (0, 3, 6), "aug": (0, 4, 8),
    "maj7": (0, 4, 7, 11), "min7": (0, 3, 7, 10), "7": (0, 4, 7, 10), "dim7": (0, 3, 6, 9),
    "hdim7": (0, 3, 6, 10), "maj6": (0, 4, 7, 9), "min6": (0, 3, 7, 9),
    "sus2": (0, 2, 7), "sus4": (0, 5, 7), "9": (0, 4, 7, 10, 14),
}
# Harte's name of a bass note by its distance from the root, per quality
# where the usual name would be wrong.
BASS_DEGREE = {2: "2", 3: "b3", 4: "3", 5: "4", 6: "b5", 7: "5", 8: "#5", 9: "6", 10: "b7", 11: "7"}
BASS_DEGREE_DIM7 = {9: "bb7"}

MAJOR_SCALE = (0, 2, 4, 5, 7, 9, 11)
MINOR_SCALE = (0, 2, 3, 5, 7, 8, 10)  # natural minor; the harmonic V and vii dim7 come in as chords

# Diatonic chords per key: (root offset, qualities with weights).
MAJOR_CHORDS = [
    (0, {"maj": 6, "maj7": 2, "maj6": 1, "sus2": 0.3, "sus4": 0.3}),
    (2, {"min": 5, "min7": 3, "min6": 0.5}),
    (4, {"min": 4, "min7": 2}),
    (5, {"maj": 6, "maj7": 2, "maj6": 1, "min": 0.5, "min6": 0.5}),
    (7, {"maj": 6, "7": 4, "sus4": 0.6, "9": 0.6}),
    (9, {"min": 6, "min7": 2}),
    (11, {"dim": 2, "hdim7": 2}),
]
MINOR_CHORDS = [
    (0, {"min": 6, "min7": 2, "min6": 1, "sus4": 0.2}),
    (2, {"dim": 2, "hdim7": 3}),
    (3, {"maj": 4, "maj7": 2, "aug": 1}),
    (5, {"min": 4, "min7": 2, "min6": 0.5, "maj": 0.5}),
    (7, {"maj": 4, "7": 4, "min": 2, "min7": 1, "9": 0.4}),
    (8, {"maj": 5, "maj7": 2}),
    (10, {"maj": 4, "7": 2}),
    (11, {"dim7": 2, "dim": 1}),
]
# Chromatic chords: any root, any quality; the rarer qualities weigh more so
# that every one is seen often enough.
CHROMATIC_QUALITIES = {
    "maj": 3, "min": 3, "dim": 1.5, "aug": 2.5, "maj7": 2, "min7": 2, "7": 3, "dim7": 2,
    "hdim7": 2, "maj6": 2.5, "min6": 2.5, "sus2": 0.5, "sus4": 0.7, "9": 0.7,
}

# General MIDI programs by role (program numbers from 0).
TRAIN_COMPING = (list(range(0, 8)) + [11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23] + list(range(24, 32))
                 + [40, 41, 42, 44, 45, 46, 48, 49, 50, 51, 52, 53, 54] + [56, 57, 58, 60, 61, 62, 63]
                 + [64, 65, 66, 67, 68, 69, 70, 71] + [80, 81, 82, 87] + list(range(88, 96)) + [104, 105, 107])
TRAIN_BASS = list(range(32, 40)) + [0, 42, 43, 58, 70]
TRAIN_MELODY = [0, 6, 8, 11, 12, 13, 22, 24, 26, 40, 41, 56, 57, 64, 65, 66, 68, 71, 72, 73, 74, 75, 79,
                80, 81, 85, 104, 105]
SUSTAINED = set(range(16, 24)) | set(range(40, 56)) | set(range(56, 80)) | set(range(80, 96))

FREEPATS_CFG = "/etc/timidity/freepats.cfg"


def freepats_programs(path=FREEPATS_CFG):
    """The melodic programs of bank 0 in a timidity configuration."""
    programs, in_bank0 = set(), False
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "bank":
                in_bank0 = words[1] == "0"
            elif words[0] == "drumset":
                in_bank0 = False
            elif in_bank0 and words[0].isdigit():
                programs.add(int(words[0]))
    return programs


def detune_messages(channel, cents):
    """A pitch-bend range of two semitones, said explicitly, then a bend by cents."""
    bend = max(-8192, min(8191, int(round(cents / 200.0 * 8192))))
    return [mido.Message("control_change", channel=channel, control=101, value=0),
            mido.Message("control_change", channel=channel, control=100, value=0),
            mido.Message("control_change", channel=channel, control=6, value=2),
            mido.Message("control_change", channel=channel, control=38, value=0),
            mido.Message("pitchwheel", channel=channel, pitch=bend)]


def weighted(rng, table):
    keys = list(table)
    return rng.choices(keys, weights=[table[k] for k in keys])[0]


class Song:
    def __init__(self, seed, validation):
        self.rng = random.Random(seed * 7919 + (1 if validation else 0))
        self.seed = seed
        self.validation = validation
        self.events = {}  # channel -> list of (tick, message)

    # -- the chord timeline -------------------------------------------------

    def choose_chord(self, key, minor, previous):
        rng = self.rng
        r = rng.random()
        if r < self.chromatic_share:
            if rng.random() < 0.35 and previous is not None:
                # A secondary dominant: the dominant of a diatonic chord.
                target = (key + rng.choice(MINOR_SCALE if minor else MAJOR_SCALE)) % 12
                return (target + 7) % 12, rng.choice(["7", "maj", "7", "9", "dim7"])
            return rng.randrange(12), weighted(rng, CHROMATIC_QUALITIES)
        offset, qualities = rng.choice(MINOR_CHORDS if minor else MAJOR_CHORDS)
        return (key + offset) % 12, weighted(rng, qualities)

    def make_timeline(self):
        """Chords (or None for no chord) with start and length in beats."""
        rng = self.rng
        beats_per_bar = self.beats_per_bar
        total_beats = int(self.length_s * self.bpm / 60.0)
        timeline = []
        beat = 0
        if rng.random() < 0.4:
            lead = rng.choice([1, 2]) * beats_per_bar
            timeline.append((0, lead, None))
            beat = lead
        key, minor = self.key, self.minor
        previous = None
        # A loop of a few chords repeated now and then, as songs do.
        loop = None
        while beat < total_beats:
            if rng.random() < self.n_share and beat > 0 and timeline and timeline[-1][2] is not None:
                length = rng.choice([1, 2, 2, 4]) * beats_per_bar // (2 if rng.random() < 0.3 else 1)
                length = max(1, length)
                timeline.append((beat, length, None))
                beat += length
                continue
            if loop and rng.random() < 0.3:
                for root, quality, inversion, length in loop:
                    timeline.append((beat, length, (root, quality, inversion)))
                    beat += length
                continue
            segment = []
            for _ in range(rng.choice([2, 3, 4, 4])):
                root, quality = self.choose_chord(key, minor, previous)
                length = rng.choices([1, 2, 3, 4, 6, 8], weights=[1.5, 4, 1, 5, 1, 1.5])[0]
                if beats_per_bar == 3:
                    length = rng.choice([1, 2, 3, 3, 6])
                inversion = 0
                if rng.random() < self.inversion_share:
                    inversion = rng.choice([1, 1, 2] + ([3] if len(QUALITIES[quality]) >= 4 else []))
                    if quality == "9":
                        inversion = min(inversion, 2)
                segment.append((root, quality, inversion, length))
                timeline.append((beat, length, (root, quality, inversion)))
                beat += length
                previous = (root, quality)
            if loop is None or rng.random() < 0.3:
                loop = segment
            if rng.random() < 0.05:
                # A modulation.
                key = (key + rng.choice([2, 5, 7, 10, 3, 9])) % 12
        # Loops and long chords overshoot the length: cut there, and end on a chord.
        cut = []
        for beat, length, chord in timeline:
            if beat >= total_beats:
                break
            cut.append((beat, min(length, total_beats - beat), chord))
        while cut and cut[-1][2] is None:
            cut.pop()
        return cut

    # -- MIDI ---------------------------------------------------------------

    def note(self, channel, start_tick, end_tick, pitch, velocity):
        if end_tick <= start_tick or not 0 <= pitch <= 127:
            return
        velocity = max(1, min(127, int(velocity)))
        ev = self.events.setdefault(channel, [])
        ev.append((start_tick, 1, mido.Message("note_on", channel=channel, note=pitch, velocity=velocity)))
        ev.append((end_tick, 0, mido.Message("note_off", channel=channel, note=pitch, velocity=0)))
        if channel != 9:
            self.harmony_candidates.append((channel, start_tick, end_tick, pitch))

    def setup_channel(self, channel, program, volume):
        rng = self.rng
        ev = self.events.setdefault(channel, [])
        msgs = []
        if channel != 9:
            msgs.append(mido.Message("program_change", channel=channel, program=program))
            msgs += detune_messages(channel, self.cents)
        msgs.append(mido.Message("control_change", channel=channel, control=7, value=volume))
        msgs.append(mido.Message("control_change", channel=channel, control=10, value=rng.randint(20, 107)))
        msgs.append(mido.Message("control_change", channel=channel, control=91, value=rng.choice([0, 10, 30, 50, 80, 110])))
        msgs.append(mido.Message("control_change", channel=channel, control=93, value=rng.choice([0, 0, 20, 60])))
        for m in msgs:
            ev.append((0, -1, m))

    def voicing(self, root, quality, inversion, low, wide, lowest_is_bass):
        """Pitches of one chord voicing starting at or just above low."""
        rng = self.rng
        intervals = list(QUALITIES[quality])
        bass_interval = intervals[inversion]
        # The fifth is the tone most often left out, except where it defines
        # the chord: without it a sixth chord is another chord over the same
        # bass (C E A is A:min/C), whose target could not be learnt. The draw
        # comes before the quality test so that which qualities are exempt
        # does not change the random numbers, and so the songs, of the rest.
        if (len(intervals) >= 4 and bass_interval != 7 and rng.random() < 0.25
                and quality not in ("dim7", "aug", "hdim7", "dim", "maj6", "min6")):
            intervals.remove(7)
        pcs = [(root + i) % 12 for i in intervals]
        bass_pc = (root + bass_interval) % 12
        start_pc = bass_pc if lowest_is_bass else rng.choice(pcs)
        k = pcs.index(start_pc)
        order = pcs[k:] + pcs[:k]
        notes = [low + ((start_pc - low) % 12)]
        for pc in order[1:]:
            notes.append(notes[-1] + ((pc - notes[-1]) % 12 or 12))
        if wide and len(notes) >= 3:
            # Drop-2 turned upside down: the second note from the top up an octave.
            notes[-2] += 12
        if rng.random() < 0.35:
            notes.append(notes[0] + 12)
        return sorted(set(notes))

    def comping(self, channel, timeline, style, low, wide, lowest_is_bass, velocity, sustained):
        rng = self.rng
        bar = self.beats_per_bar
        for beat, length, chord in timeline:
            if chord is None:
                continue
            root, quality, inversion = chord
            notes = self.voicing(root, quality, inversion, low, wide, lowest_is_bass)
            t0, t1 = beat * TICKS, (beat + length) * TICKS
            gap = rng.randint(0, 30)  # a short release before the next chord
            if style == "block":
                self.block(channel, notes, t0, t1 - gap, velocity)
            elif style == "restrike":
                step = TICKS * rng.choice([1, 2]) if not sustained else TICKS * 2
                for t in range(t0, t1, step):
                    end = min(t1 - gap, t + step - (0 if rng.random() < 0.7 else step // 2))
                    self.block(channel, notes, t, end, velocity - (10 if (t // TICKS) % bar else 0))
            elif style == "arpeggio":
                step = TICKS // self.arp_division
                seq = self.arp_order(notes)
                held = self.arp_held
                for k, t in enumerate(range(t0, t1, step)):
                    pitch = seq[k % len(seq)]
                    end = t1 - gap if held else min(t1 - gap, t + int(step * 1.5))
                    self.note(channel, t + self.jitter(), end, pitch, velocity - 8 + rng.randint(-6, 6))
            elif style == "offbeat":
                # A stab on the chord's first beat, then off-beats.
                self.block(channel, notes, t0, min(t1 - gap, t0 + TICKS // 2), velocity)
                for t in range(t0 + TICKS // 2, t1, TICKS):
                    self.block(channel, notes, t, min(t1 - gap, t + TICKS // 3), velocity - 10)
            elif style == "rhythm":
                for t in range(t0, t1, TICKS // 2):
                    pos = ((t - t0) // (TICKS // 2)) % (2 * bar)
                    if t == t0 or self.rhythm[pos]:
                        end = min(t1 - gap, t + TICKS // 2 * self.rhythm_len)
                        self.block(channel, notes, t, end, velocity - (0 if pos % 2 == 0 else 12))

    def arp_order(self, notes):
        kind = self.arp_kind
        if kind == "up":
            return notes
        if kind == "down":
            return notes[::-1]
        if kind == "updown":
            return notes + notes[-2:0:-1] if len(notes) > 2 else notes
        # Alberti-like: low, high, middle, high; with more than one inner note
        # (sevenths, a doubled root) each takes its turn between the tops, so
        # that every tone of the chord sounds.
        top = notes[-1]
        return [notes[0], top] + [p for inner in notes[1:-1] for p in (inner, top)]

    def block(self, channel, notes, t0, t1, velocity):
        strum = self.strum
        for i, p in enumerate(notes):
            self.note(channel, t0 + i * strum + self.jitter(), t1, p, velocity + self.rng.randint(-8, 8))

    def jitter(self):
        return self.rng.randint(0, self.humanise) if self.humanise else 0

    def bass_line(self, channel, timeline, style, low, velocity):
        rng = self.rng
        for beat, length, chord in timeline:
            if chord is None:
                continue
            root, quality, inversion = chord
            intervals = QUALITIES[quality]
            bass_pc = (root + intervals[inversion]) % 12
            base = low + ((bass_pc - low) % 12)
            fifth = base + ((root + intervals[2 if len(intervals) > 2 else 1]) - bass_pc) % 12
            t0, t1 = beat * TICKS, (beat + length) * TICKS
            gap = rng.randint(10, 60)
            if style == "whole":
                self.note(channel, t0, t1 - gap, base, velocity)
            elif style == "beats":
                for t in range(t0, t1, TICKS):
                    self.note(channel, t + self.jitter(), min(t1, t + TICKS) - gap, base, velocity - 4 * ((t // TICKS) % 2))
            elif style == "rootfifth":
                for k, t in enumerate(range(t0, t1, 2 * TICKS)):
                    pitch = base if k % 2 == 0 or inversion else fifth
                    self.note(channel, t, min(t1, t + 2 * TICKS) - gap, pitch, velocity)
            elif style == "octaves":
                for k, t in enumerate(range(t0, t1, TICKS // 2)):
                    self.note(channel, t, min(t1, t + TICKS // 2) - 20, base + (12 if k % 2 else 0), velocity - (10 if k % 2 else 0))
            elif style == "syncopated":
                for t, d in ((0, 1.5), (1.5, 1.0), (2.5, 1.5)):
                    s = t0 + int(t * TICKS)
                    if s < t1:
                        self.note(channel, s, min(t1, s + int(d * TICKS)) - gap, base, velocity)
                for s in range(t0 + 4 * TICKS, t1, 4 * TICKS):
                    self.note(channel, s, min(t1, s + 2 * TICKS) - gap, base, velocity)

    def melody(self, channel, timeline, low, velocity):
        """Chord tones on strong beats, passing and neighbouring tones between,
        and rests."""
        rng = self.rng
        scale = MINOR_SCALE if self.minor else MAJOR_SCALE
        scale_pcs = [(self.key + s) % 12 for s in scale]
        pitch = low + 7
        for beat, length, chord in timeline:
            if chord is None:
                continue
            root, quality, _ = chord
            chord_pcs = [(root + i) % 12 for i in QUALITIES[quality]]
            t = beat * TICKS
            end = (beat + length) * TICKS
            while t < end:
                d = rng.choice([TICKS // 2, TICKS // 2, TICKS, TICKS, 2 * TICKS, TICKS // 4 * 3])
                d = min(d, end - t)
                if rng.random() < 0.2:
                    t += d
                    continue
                strong = (t % TICKS) == 0
                pool = chord_pcs if strong or rng.random() < 0.4 else scale_pcs + [(p + 1) % 12 for p in chord_pcs[:1]]
                candidates = [p for p in range(low, low + 20) if p % 12 in pool]
                pitch = min(candidates, key=lambda p: abs(p - pitch) + rng.random() * 4)
                self.note(channel, t, t + d - 10, pitch, velocity + rng.randint(-10, 10))
                t += d
        # Melody notes are not harmony: drop them from the candidates again.
        self.harmony_candidates = [h for h in self.harmony_candidates if h[0] != channel]

    def drums(self, timeline, total_beats, fill_in_n):
        rng = self.rng
        bar = self.beats_per_bar
        style = rng.choice(["rock", "rock", "pop16", "shuffle", "halftime", "sparse"])
        hat = rng.choice([42, 42, 44, 51])
        n_beats = set()
        for beat, length, chord in timeline:
            if chord is None:
                n_beats.update(range(beat, beat + length))
        vel = self.drum_velocity
        for beat in range(total_beats):
            if beat in n_beats and not fill_in_n:
                continue
            t = beat * TICKS
            pos = beat % bar
            if pos == 0 and rng.random() < 0.1:
                self.drum(49, t, vel)
            if style == "sparse":
                if pos == 0:
                    self.drum(36, t, vel)
                self.drum(hat, t, vel - 25)
                continue
            if pos == 0 or (pos == 2 and style != "halftime") or (style == "pop16" and rng.random() < 0.2):
                self.drum(36, t, vel)
            if (pos % 2 == 1 and style != "halftime") or (style == "halftime" and pos == 2):
                self.drum(38, t, vel - 5)
            subdivisions = 4 if style == "pop16" else 2
            for k in range(subdivisions):
                if style == "shuffle" and k == 1:
                    self.drum(hat, t + TICKS * 2 // 3, vel - 30)
                    continue
                self.drum(hat, t + k * TICKS // subdivisions, vel - (15 if k else 5))

    def drum(self, pitch, tick, velocity):
        ev = self.events.setdefault(9, [])
        velocity = max(1, min(127, velocity + self.rng.randint(-8, 8)))
        ev.append((tick, 1, mido.Message("note_on", channel=9, note=pitch, velocity=velocity)))
        ev.append((tick + TICKS // 4, 0, mido.Message("note_off", channel=9, note=pitch, velocity=0)))

    # -- the whole song -----------------------------------------------------

    def build(self):
        rng = self.rng
        allowed = freepats_programs() if self.validation else None

        def pick(programs):
            choices = [p for p in programs if allowed is None or p in allowed]
            return rng.choice(choices)

        self.key = rng.randrange(12)
        self.minor = rng.random() < 0.4
        self.bpm = rng.uniform(60, 180)
        self.beats_per_bar = 3 if rng.random() < 0.15 else 4
        self.length_s = rng.uniform(30, 75)
        self.cents = rng.uniform(-45, 45)
        self.chromatic_share = rng.choice([0.1, 0.2, 0.3, 0.45])
        self.inversion_share = rng.choice([0.0, 0.1, 0.2, 0.3])
        self.n_share = rng.choice([0.0, 0.04, 0.08, 0.12])
        self.humanise = rng.choice([0, 0, 10, 20])
        self.strum = rng.choice([0, 0, 0, 8, 20])
        self.arp_division = rng.choice([2, 2, 3, 4])
        self.arp_kind = rng.choice(["up", "down", "updown", "alberti"])
        self.arp_held = rng.random() < 0.5
        self.rhythm = [rng.random() < 0.45 for _ in range(2 * self.beats_per_bar)]
        self.rhythm_len = rng.choice([1, 1, 2])
        self.drum_velocity = rng.randint(60, 115)
        self.harmony_candidates = []

        timeline = self.make_timeline()
        total_beats = timeline[-1][0] + timeline[-1][1]
        has_bass = rng.random() < 0.8
        n_comp = 1 if rng.random() < 0.55 else 2
        channel = 0
        for i in range(n_comp):
            program = pick(TRAIN_COMPING)
            sustained = program in SUSTAINED
            style = rng.choice(["block", "restrike", "arpeggio", "offbeat", "rhythm"] if not sustained
                               else ["block", "block", "restrike", "arpeggio"])
            low = rng.randint(48, 64) if has_bass else rng.randint(40, 60)
            self.setup_channel(channel, program, rng.randint(70, 120))
            self.comping(channel, timeline, style, low, rng.random() < 0.3,
                         not has_bass or rng.random() < 0.4, rng.randint(55, 105), sustained)
            channel += 1
        if has_bass:
            program = pick(TRAIN_BASS)
            style = rng.choice(["whole", "beats", "rootfifth", "octaves", "syncopated"])
            self.setup_channel(channel, program, rng.randint(80, 127))
            self.bass_line(channel, timeline, style, rng.randint(28, 40), rng.randint(70, 110))
            channel += 1
        if rng.random() < 0.45:
            program = pick(TRAIN_MELODY)
            self.setup_channel(channel, program, rng.randint(60, 110))
            self.melody(channel, timeline, rng.randint(64, 76), rng.randint(60, 100))
            channel += 1
        has_drums = rng.random() < 0.75
        if has_drums:
            self.setup_channel(9, 0, rng.randint(60, 120))
            self.drums(timeline, total_beats, rng.random() < 0.5)

        self.timeline, self.total_beats = timeline, total_beats
        return {"has_bass": has_bass, "comping": n_comp, "drums": has_drums}

    def midi(self):
        mid = mido.MidiFile(type=1, ticks_per_beat=TICKS)
        tempo = mido.bpm2tempo(self.bpm)
        meta = mido.MidiTrack()
        meta.append(mido.MetaMessage("set_tempo", tempo=tempo, time=0))
        meta.append(mido.MetaMessage("time_signature", numerator=self.beats_per_bar, denominator=4, time=0))
        meta.append(mido.MetaMessage("end_of_track", time=self.total_beats * TICKS))
        mid.tracks.append(meta)
        for channel in sorted(self.events):
            track = mido.MidiTrack()
            last = 0
            # Note-offs before note-ons at the same tick, so a repeated note restarts.
            for tick, _, msg in sorted(self.events[channel], key=lambda e: (e[0], e[1])):
                track.append(msg.copy(time=tick - last))
                last = tick
            mid.tracks.append(track)
        return mid

    def seconds(self, tick):
        # mido.bpm2tempo rounds the tempo to whole microseconds per beat.
        return tick / TICKS * mido.bpm2tempo(self.bpm) / 1e6

    def label(self, chord):
        if chord is None:
            return "N"
        root, quality, inversion = chord
        name = "C C# D D# E F F# G G# A A# B".split()[root] + ":" + quality
        if inversion:
            degree = QUALITIES[quality][inversion] % 12
            name += "/" + (BASS_DEGREE_DIM7.get(degree) if quality == "dim7" and degree in BASS_DEGREE_DIM7
                           else BASS_DEGREE[degree])
        return name

    def description(self):
        segments = []
        for beat, length, chord in self.timeline:
            start, end = self.seconds(beat * TICKS), self.seconds((beat + length) * TICKS)
            if chord is None:
                segments.append([start, end, None, None, "N"])
            else:
                root, quality, inversion = chord
                pcs = sorted({(root + i) % 12 for i in QUALITIES[quality]})
                bass = (root + QUALITIES[quality][inversion]) % 12
                segments.append([start, end, pcs, bass, self.label(chord)])
        # Merge neighbouring N stretches.
        merged = []
        for s in segments:
            if merged and s[2] is None and merged[-1][2] is None:
                merged[-1][1] = s[1]
            else:
                merged.append(s)
        harmony = [[self.seconds(a), self.seconds(b), p] for _, a, b, p in self.harmony_candidates]
        return {"seed": self.seed, "validation": self.validation, "bpm": self.bpm, "key": self.key,
                "minor": self.minor, "cents": self.cents, "end": self.seconds(self.total_beats * TICKS),
                "segments": merged, "harmony": harmony}


def write_song(seed, stem, validation=False):
    song = Song(seed, validation)
    info = song.build()
    song.midi().save(stem + ".mid")
    desc = song.description()
    desc.update(info)
    save_description(desc, stem)
    return desc


def save_description(desc, stem):
    """STEM.json, and the labels as STEM.lab."""
    with open(stem + ".json", "w") as f:
        json.dump(desc, f)
    with open(stem + ".lab", "w") as f:
        for start, end, _, _, label in desc["segments"]:
            f.write("%.6f\t%.6f\t%s\n" % (start, end, label))
        # The instruments' release after the last chord.
        f.write("%.6f\t%.6f\tN\n" % (desc["end"], desc["end"] + 1.0))


def main(doc=__doc__, write=write_song):
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("seed", type=int)
    parser.add_argument("stem")
    parser.add_argument("--set", choices=("train", "validation"), default="train")
    args = parser.parse_args()
    write(args.seed, args.stem, args.set == "validation")


if __name__ == "__main__":
    main()
