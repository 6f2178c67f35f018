// One planted violation per build of this file, chosen by PLANT: the objects
// of kernels.isa_scan_catches, each of which the scan must report on its own.
// The instructions are assembled from text, so that no compiler flag is
// needed and none can change them.

#include <cstdlib>

#define PLANT_INSTRUCTION(text)                                                                                        \
    void plantedInstruction()                                                                                          \
    {                                                                                                                  \
        asm volatile(text);                                                                                            \
    }

#if PLANT == 1
PLANT_INSTRUCTION("vpaddd %ymm0, %ymm1, %ymm2") // AVX2 integer arithmetic
#elif PLANT == 2
PLANT_INSTRUCTION("vbroadcastss %xmm0, %ymm1") // AVX2 register broadcast
#elif PLANT == 3
PLANT_INSTRUCTION("vfmadd231ps %ymm0, %ymm1, %ymm2") // FMA
#elif PLANT == 4
PLANT_INSTRUCTION("vcvtph2ps %xmm0, %ymm1") // F16C
#elif PLANT == 5
PLANT_INSTRUCTION("vaddps %zmm0, %zmm1, %zmm2") // AVX-512 register
#elif PLANT == 6
PLANT_INSTRUCTION("kmovw %k1, %eax") // AVX-512 mask register
#elif PLANT == 7
PLANT_INSTRUCTION("vaddps (%rax){1to8}, %ymm1, %ymm2") // embedded broadcast
#elif PLANT == 8
PLANT_INSTRUCTION("vaddps %xmm17, %xmm1, %xmm2") // EVEX-only register
#elif PLANT == 9
// An inline function the linker may keep from this object for every caller.
inline __attribute__((noinline)) int plantedInline(int x)
{
    return x * 3;
}
int plantedCaller(int x)
{
    return plantedInline(x);
}
#elif PLANT == 10
// A static initialiser, which would run before any processor check.
int plantedValue = std::rand();
#elif PLANT == 11
PLANT_INSTRUCTION("vaddps %xmm0, %xmm1, %xmm2") // VEX
#elif PLANT == 12
PLANT_INSTRUCTION("pshufb %xmm0, %xmm1") // SSSE3
#elif PLANT == 13
PLANT_INSTRUCTION("blendps $1, %xmm0, %xmm1") // SSE4.1
#elif PLANT == 14
PLANT_INSTRUCTION("popcnt %eax, %ecx") // SSE4.2 era
#elif PLANT == 15
PLANT_INSTRUCTION("haddps %xmm0, %xmm1") // SSE3
#elif PLANT == 16
PLANT_INSTRUCTION("fisttpl (%rax)") // SSE3's x87 truncating store
#elif PLANT == 17
PLANT_INSTRUCTION("lddqu (%rax), %xmm0") // SSE3 unaligned load
#elif PLANT == 18
PLANT_INSTRUCTION("aesenc %xmm0, %xmm1") // AES-NI, above SSE4.2
#elif PLANT == 19
PLANT_INSTRUCTION("extrq $4, $8, %xmm0") // SSE4a, beside SSE4.2
#else
#error "PLANT names no planted violation"
#endif
