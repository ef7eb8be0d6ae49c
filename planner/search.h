// The scaling factor search: the largest factor whose arrangement fits, the
// crop of the index size to the area used, and the disk estimate.
#pragma once

void searchScalingFactor();
