// A folder reaching the library's public header at its root.
#include "beats/Beats.h"
