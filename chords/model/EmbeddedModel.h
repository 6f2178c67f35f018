#pragma once

#include "nnet/ModelText.h"

// The chord network every engine loads: its model text as the program carries
// it, never read from disk, with the padding that lets the reader read it in
// place.
nnet::ModelText embeddedModelText() noexcept;
