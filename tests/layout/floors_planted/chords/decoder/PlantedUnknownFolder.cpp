// An include of a folder the order does not name.
#include "chords/extra/PlantedExtra.h"
