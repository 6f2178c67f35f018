#pragma once

// The naming macro of the sources every kernel set shares. A shared body or
// declaration list (kernels/shared/, kernels/sse/) writes KERNEL_NAME(add)
// and never a suffix by hand; the set's KernelSet.h defines
// KERNEL_SET_SUFFIX (_avx, _sse4, _sse3) and the set's traits
// (KernelSetTraits) before the shared file is included, so the same text
// gives add_avx in one set and add_sse4 in another. Where the sets name one
// kernel apart, the body names it through a macro that each KernelSet.h
// defines (REPLACE_BELOW_KERNEL: replaceBelowFloat_avx,
// replaceBelowKernel_sse4).
#define KERNEL_NAME_JOIN(name, suffix) name##suffix
#define KERNEL_NAME_EXPAND(name, suffix) KERNEL_NAME_JOIN(name, suffix)
#define KERNEL_NAME(name) KERNEL_NAME_EXPAND(name, KERNEL_SET_SUFFIX)
