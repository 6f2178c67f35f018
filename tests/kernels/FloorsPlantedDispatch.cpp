// Planted for kernels.floors_catches: an object of a set that needs an entry
// of the dispatch level, as a set linking the level would.

int plantedEntry_gen();

int plantedDispatchBorrower_avx()
{
    return plantedEntry_gen();
}
