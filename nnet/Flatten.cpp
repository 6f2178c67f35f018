/*
 * Refuses any data format but channels_last and turns a frame shape such as [5, 8] into [40].
 */
#include "nnet/Flatten.h"

#include "nnet/ModelError.h"

namespace nnet
{
Shape flattenShape(const JsonValue& config, const Shape& input)
{
    if (readString(config, "data_format") != "channels_last")
        throw ModelError("only the channels_last data format is supported");
    return {valueCount(input)};
}
} // namespace nnet
