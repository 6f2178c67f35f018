// Provisional definitions so that everything links while the dispatch is
// being written. Each disappears when its real code lands.
#include "dsp/VectorOps.h"

void initVectorOps(int)
{
}
