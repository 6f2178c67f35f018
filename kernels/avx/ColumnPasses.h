#pragma once

// The column passes of the AVX large-order FFT: one radix-8 or radix-4 pass
// in place on a gathered slab of 8-blocks (8 real parts, then 8 imaginary
// parts; 32-byte aligned), iWidth (h) positions a leg. In each of iGroups
// groups of R h consecutive positions the R legs of h positions hold the
// sub-transforms of the residues in bit-reversed order (0, 2, 1, 3 or 0, 4,
// 2, 6, 1, 5, 3, 7); leg residue j is multiplied by the twiddle j of its
// position and the R-point DFT leaves the results in natural order on the
// same legs. The twiddles come per block of 8 positions as, for j = 1..R-1,
// 8 cos then 8 -sin values, (R - 1) h values in all, the same for every
// group. The radix-8 factor sqrt(1/2) and the derivation below use the
// float 0x3F3504F3. pDataOut is always pData.
//
// columnPassRadix4 with iGroups 1 is a level's last stage, stored
// compressed: it reads only w^k and w^2k for the positions p < h/2 (per
// block of 8: 8 cos, 8 -sin of w^k, then of w^2k; h values in all), forms
// t1 + t3 = w^k (B1 + w^2k B3) and t1 - t3 = w^k (B1 - w^2k B3), and for p +
// h/2 derives w^k (1 - i) sqrt(1/2) and -i w^2k. The inverse passes read the
// same tables conjugated and exchange -i and +i.
void columnPassRadix8Forward_avx(float* pData, float* pDataOut, int iWidth, int iGroups, const float* pTwiddles);
void columnPassRadix4Forward_avx(float* pData, float* pDataOut, int iWidth, int iGroups, const float* pTwiddles);
void columnPassRadix8Inverse_avx(float* pData, float* pDataOut, int iWidth, int iGroups, const float* pTwiddles);
void columnPassRadix4Inverse_avx(float* pData, float* pDataOut, int iWidth, int iGroups, const float* pTwiddles);
