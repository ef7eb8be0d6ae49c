// The arrangement preview: the planned index image drawn in a window.
#pragma once

void previewArrangement();
