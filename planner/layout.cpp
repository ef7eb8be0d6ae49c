#include "planner/layout.h"

void applyVerticalShift() {}
