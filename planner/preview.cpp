#include "planner/preview.h"

void previewArrangement() {}
