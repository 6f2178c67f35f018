// A nested folder stands on its folder's floor, below the tempo.
#include "beats/tempo/CDaLoopa.h"
