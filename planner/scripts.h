// The scripts of the batch run: INDEX.BAT, which decodes, scales, merges,
// labels and compresses; CLEANUP.BAT; the merge script INDEX.MRG and the text
// script INDEX.WRT. All four are written into the current directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes the four files from the final arrangement, all or none: they are
// built beside their names and put in place together, the earlier INDEX.BAT
// deleted first and the new one renamed last. Refuses files of those names
// that are not the planner's (checkPlanFiles), and waits for no run of the
// folder's plan: one that goes on ends the planner with the holder named. A
// failed file operation ends the program; until the renames begin, the
// earlier plan's files stay.
void writeScripts();

// Where the host's command interpreter runs INDEX.BAT (Windows), warns when
// the DJPEG or CJPEG that it would find first on PATH is not the suite's own
// front end beside the planner (libjpeg's djpeg rejects the switches the
// batch file passes).
void checkFrontEndsOnPath();

// The base name, cut to 8 characters, less its first one when it has 8; one
// letter more makes a batch label. The entry's decoded image and stamp are
// made in the current directory under its (distinct) label, with ".TGA" and
// ".TGS".
std::string batchLabel(std::string_view name);
// The batch labels of all entries in list order, made distinct: an entry
// whose batchLabel an earlier entry already has, or that is INDEX or
// CLEANUP, gets one of its own.
std::vector<std::string> distinctBatchLabels();
// Where the merged image is made: from TEMP, else TMP (a host path turned into
// its DOS form); may be empty. A prefix that would make the merged image's
// name longer than kMaxNameLength is dropped with a warning.
std::string findTempPrefix();
// The prefix as TEMP or TMP give it, before the length test; whether a prefix
// leaves room for the merged image's name.
std::string tempPrefixOfEnvironment();
bool tempPrefixFits(std::string_view prefix);
// Ends the plan with an error, before anything is written, when a file of
// the plan's names is there that the planner did not write (a photograph
// INDEX.JPG of the user's, a batch file of another program): a plan replaces
// only its own files.
void checkPlanFiles();
// Deletes INDEX.TGA and the stamps and decoded images that the entries of
// this plan would make here, left by an earlier plan, and says how many it
// removed (nothing when none). Returns the count.
int removeEarlierWork(const std::vector<std::string>& labels);
