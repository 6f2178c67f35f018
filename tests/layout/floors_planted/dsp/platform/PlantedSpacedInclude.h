// The processor queries reaching the aligned objects above them, in the
// spaced form of the directive, which the formatter would close up.
// clang-format off
#  include   "dsp/memory/AlignedObject.h"
// clang-format on
