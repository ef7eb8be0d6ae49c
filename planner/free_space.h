// The temporary space of the batch run against the free space of the disks it
// is made on: a warning, never an end, since a disk may fill or empty before
// the batch runs.
#pragma once

#include <cstdint>

// Warns when the disk of the current directory, where the decoded images, the
// stamps and the scripts are made, has fewer than `estimateBytes` free, and
// when the folder of TEMP (or TMP), where the merged image is made, has less
// room than that image needs (`imageBytes`). A disk whose free space cannot be read says
// nothing; a TEMP on the disk already found short is not named again.
void warnOfTemporarySpace(std::uint64_t estimateBytes, std::uint64_t imageBytes);
