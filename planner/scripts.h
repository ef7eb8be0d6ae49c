// The scripts of the batch run: INDEX.BAT, which decodes, scales, merges,
// labels and compresses; CLEANUP.BAT; the merge script INDEX.MRG and the text
// script INDEX.WRT. All four are written into the current directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes the four files from the final arrangement; a failed file operation
// ends the program.
void writeScripts();

// Directory and file name of the source without its extension; the decoded
// image and the stamp are this with ".TGA" and ".TGS".
std::string stampBase(std::string_view name);
// The base name, cut to 8 characters, less its first one when it has 8; one
// letter more makes a batch label.
std::string batchLabel(std::string_view name);
// The batch labels of all entries in list order, made distinct: an entry
// whose batchLabel an earlier entry already has gets one of its own.
std::vector<std::string> distinctBatchLabels();
// Where the merged image is made: from TEMP, else TMP; may be empty.
std::string findTempPrefix();
