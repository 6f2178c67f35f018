#pragma once

// Status codes of the DSP foundation's factories and destroy functions.
enum DspStatus : int
{
    kDspSuccess = 0,
    kDspInvalidArgument = 5000003,
};
