#pragma once

#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"

namespace nnet
{
// Flatten changes only the shape: frames are stored channels last, so
// position p, channel c of a [positions, channels] frame is already value
// p * channels + c of the flat frame. Returns the flat frame shape.
Shape flattenShape(const JsonValue& config, const Shape& input);
} // namespace nnet
