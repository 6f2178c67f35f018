#pragma once

// Complex values in split form over a set's vector layer: one vector of
// real parts and one of imaginary parts. Include after the set's Vec.h.
// Internal linkage only (kernels/CMakeLists.txt).

namespace
{
struct VecComplex
{
    vec::Float re;
    vec::Float im;
};
} // namespace
