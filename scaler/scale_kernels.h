// The pixel kernels of raszoom: what turns one source row into its share of
// the destination rows. They work on the buffers of a ScaleJob that
// openScaleJob has prepared, and neither read nor write a file.
#pragma once

#include <cstdint>

#include "scaler/scale_engine.h"

// Scales the source row in sourceRow horizontally into the start of sourceRow.
void scaleRowHorizontally(ScaleJob& job);
// Every byte of destRow := its vertical sum div `divisor`; the sums are
// cleared for the next destination row.
void finishDestRow(ScaleJob& job, std::uint32_t divisor);
// Adds w times every byte of the horizontally scaled row to the vertical sums.
void addScaledRow(ScaleJob& job, std::uint32_t w);
