// Data only, built for baseline x86-64.

#include "kernels/sse4/RealFftHandlerTables.h"

#include "kernels/sse4/SmallFftCodelets.h"

constinit const RealFftHandlerTablesSse4 realFftHandlerTables_sse4 = {
    .forward =
        {
            {.unscaled = realFftOrder0},
            {.unscaled = realFftOrder1_sse4},
            {.unscaled = realFftOrder2Forward_sse4},
            {.unscaled = realFftOrder3Forward_sse4},
            {.unscaled = realFftOrder4Forward_sse4},
            {.unscaled = realFftOrder5Forward_sse4},
            {.scaled = realFftOrder0Scaled_sse4},
            {.scaled = realFftOrder1Scaled_sse4},
            {.scaled = realFftOrder2ForwardScaled_sse4},
            {.scaled = realFftOrder3ForwardScaled_sse4},
            {.scaled = realFftOrder4ForwardScaled_sse4},
            {.scaled = realFftOrder5ForwardScaled_sse4},
            {.unscaled = complexFftOrder0},
            {.unscaled = complexFftOrder1_sse4},
            {.unscaled = complexFftOrder2Forward_sse4},
            {.unscaled = complexFftOrder3Forward_sse4},
            {.unscaled = complexFftOrder4Forward_sse4},
            {.unscaled = complexFftOrder5Forward_sse4},
            {.scaled = complexFftOrder0Scaled_sse4},
            {.scaled = complexFftOrder1Scaled_sse4},
            {.scaled = complexFftOrder2ForwardScaled_sse4},
            {.scaled = complexFftOrder3ForwardScaled_sse4},
            {.scaled = complexFftOrder4ForwardScaled_sse4},
            {.scaled = complexFftOrder5ForwardScaled_sse4},
        },
    .inverse =
        {
            {.unscaled = realFftOrder0},
            {.unscaled = realFftOrder1_sse4},
            {.unscaled = realFftOrder2Inverse_sse4},
            {.unscaled = realFftOrder3Inverse_sse4},
            {.unscaled = realFftOrder4Inverse_sse4},
            {.unscaled = realFftOrder5Inverse_sse4},
            {.scaled = realFftOrder0Scaled_sse4},
            {.scaled = realFftOrder1Scaled_sse4},
            {.scaled = realFftOrder2InverseScaled_sse4},
            {.scaled = realFftOrder3InverseScaled_sse4},
            {.scaled = realFftOrder4InverseScaled_sse4},
            {.scaled = realFftOrder5InverseScaled_sse4},
            {.unscaled = complexFftOrder0},
            {.unscaled = complexFftOrder1_sse4},
            {.unscaled = complexFftOrder2Inverse_sse4},
            {.unscaled = complexFftOrder3Inverse_sse4},
            {.unscaled = complexFftOrder4Inverse_sse4},
            {.unscaled = complexFftOrder5Inverse_sse4},
            {.scaled = complexFftOrder0Scaled_sse4},
            {.scaled = complexFftOrder1Scaled_sse4},
            {.scaled = complexFftOrder2InverseScaled_sse4},
            {.scaled = complexFftOrder3InverseScaled_sse4},
            {.scaled = complexFftOrder4InverseScaled_sse4},
            {.scaled = complexFftOrder5InverseScaled_sse4},
        },
};
