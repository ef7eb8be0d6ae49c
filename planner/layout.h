// The stamp layout engine: turns a scaling factor into a ratio and an
// arrangement of all stamps in rows.
#pragma once

// Shifts stamps up into free room above them (the arrangement in the entries).
void applyVerticalShift();
