#pragma once

// The spectral flux of one band of bins [iFirstBin, iLastBin]: the rise of
// each bin over the largest of its neighbourhood two frames back (the bin and
// its neighbours inside the band), when both later frames lie above that
// neighbourhood, summed in bin order. A band of a single bin is taken
// together with the bin above it, so the spectra hold iLastBin + 2 bins.
// 0 for an empty band (iLastBin < iFirstBin).
float computeBandFlux(const float* pfTwoBack, const float* pfPrevious, const float* pfCurrent, int iFirstBin,
                      int iLastBin);
