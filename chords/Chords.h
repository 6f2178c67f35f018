#pragma once

// The chord engine's public interface, the one header a client includes: the
// engine (PelmoIf) and its status codes (PelmoStatus), its vocabularies
// (DictionaryType), the result it fills (PelmoResultIf of ChordEntry), the
// caller's own vocabulary (PelmoDictionaryIf, made as a PelmoDictionary) and
// the chord and key
// handles (PelmoGlobals::Chord, PelmoGlobals::Key). The engine places chords
// on the beats of a CpolSENAResultIf, which beats/Beats.h declares.

#include "chords/base/DictionaryType.h"
#include "chords/base/PelmoStatus.h"
#include "chords/engine/PelmoIf.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/handles/PelmoDictionaryIf.h"
#include "chords/handles/PelmoGlobalsChord.h"
#include "chords/handles/PelmoGlobalsKey.h"
#include "chords/results/ChordEntry.h"
#include "chords/results/PelmoResultIf.h"
