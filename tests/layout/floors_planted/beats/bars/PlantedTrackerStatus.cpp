// The status codes where they stood, among the trackers above the bars.
#include "beats/trackers/StatusCodes.h"
