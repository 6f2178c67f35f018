#pragma once

#include <string>

namespace nnet
{
struct Tensor;
}

// The file pelmo-features writes: the chord network's input for one audio
// file, exactly as the network receives it (tuning shift applied), with the
// tuning it was estimated at. Every field is little-endian:
//
//   offset  size  field
//        0     4  magic "PMFT"
//        4     4  uint32 format version, 1
//        8     4  uint32 F, the number of frames
//       12     4  uint32 B, the bands per frame (180)
//       16     4  float32 tuning frequency estimate (Hz)
//       20     4  int32 tuning shift (bands the frames were moved down by)
//       24  4·F·B float32 values, frame after frame, B per frame
//
// Frame i lies i·551/5512 s into the file; the values are log10 energies
// from -7 (none) to 0 (the file's loudest band).
struct FeatureHeader
{
    float tuningFrequency;
    int tuningShift;
};

// Writes input, a tensor of shape [F, B, 1], with the header. Answers false,
// leaving no file behind, when the file cannot be written.
bool writeFeatureFile(const std::string& path, const FeatureHeader& header, const nnet::Tensor& input);
