// Planted for kernels.floors_catches: an object of one set that needs a
// routine of another, as a set linking another set would.

void plantedBorrowed_avx();

void plantedBorrower_sse4()
{
    plantedBorrowed_avx();
}
