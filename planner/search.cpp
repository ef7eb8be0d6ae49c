#include "planner/search.h"

void searchScalingFactor() {}
