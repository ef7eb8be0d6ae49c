#include "planner/scripts.h"

#include <cstdint>
#include <set>

#include "common/common.h"
#include "common/entry_block.h"
#include "common/pending_output.h"
#include "common/plan_files.h"
#include "planner/decode_scale.h"
#include "planner/image_list.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void addLine(std::string& text, std::string_view line) {
  text += line;
  text += kLineEnd;
}

// The four files of a plan go into place together: each is written to its
// temp file beside it (INDEX.BAT to INDEX.BT$, and so on), and only when all
// four are complete are they renamed over the earlier plan's, INDEX.BAT last.
// A plan that fails while being written leaves the earlier plan as it was (the
// platform removes the temp files at the end of the run).
PendingOutput indexBatch;
PendingOutput cleanupBatch;
PendingOutput mergeScript;
PendingOutput textScript;

void createScript(PendingOutput& script, std::string_view name, std::string_view message) {
  // A name that could not be replaced at the end (a read-only file, a
  // directory) fails now, as creating the file under that name would.
  std::uint8_t attributes = 0;
  if (dos::getAttributes(name, attributes) == dos::kSuccess &&
      (attributes & (dos::kAttrReadOnly | dos::kAttrDirectory)) != 0) {
    recordIoError(dos::kAccessDenied);
    checkIo(message);
  }
  if (!createPendingOutput(script, name)) recordIoError(script.status);
  checkIo(message);
}

// Renames the complete temp files over the scripts, INDEX.BAT last. The
// earlier INDEX.BAT goes first, and the plan stops when it cannot: a plan
// that ends between its renames (killed, or a rename refused) leaves no batch
// file that would run with the scripts of another plan. No plan is better
// than a mixed one.
void commitScripts() {
  if (fileExists(indexBatch.name)) {
    recordIoError(dos::deleteFile(indexBatch.name));
    checkIo(msg::deletingFile + indexBatch.name);
  }
  for (PendingOutput* script : {&cleanupBatch, &mergeScript, &textScript, &indexBatch}) {
    if (commitPendingOutput(*script)) continue;
    recordIoError(script->status);
    checkIo(msg::renamingScript + script->tempName + msg::renamingTo + script->name);
  }
}

void writeScriptText(const PendingOutput& script, std::string_view text, std::string_view message) {
  recordIoError(dos::writeFile(script.handle, text.data(), text.size()));
  checkIo(message);
}

void closeScript(PendingOutput& script, std::string_view message) {
  if (!closePendingOutput(script)) recordIoError(script.status);
  checkIo(message);
}

// The lines that decode one source and scale it to its stamp, skipped when
// the stamp is there from an earlier run of this plan (common/entry_block.h).
// The decoded image and the stamp are made here, named after the label, so
// that the photographs' folders are only read. The decoder is given the
// photograph's size and time as the probe saw them and refuses a photograph
// that has changed since; a stamp made earlier is taken only after the same
// test (a photograph replaced after its stamp was made must not be shown by
// the old stamp). It fails with 20, as the other tools do; a decode with
// warnings (2) gives an image and goes on. With /F+ the decoder scales the
// photograph in the DCT and raszoom goes the rest of the way to the planned
// stamp (planner/decode_scale.h); with /F- the photograph is decoded at full
// size and box-filtered by the planned ratio.
std::string entryBlock(const ImageEntry& entry, const std::string& label) {
  EntryBlock block;
  block.label = label;
  block.grey = options.colourMode == 'G';
  block.fileSize = std::to_string(entry.fileSize);
  block.fileTime = std::to_string(entry.fileTime);
  block.device = std::to_string(entry.fileDevice);
  block.inode = std::to_string(entry.fileInode);
  block.photograph = entry.name;
  block.stampWidth = wordToText(entry.stampWidth);
  block.stampHeight = wordToText(entry.stampHeight);
  // The scaler keeps the decoded image's kind: grey when the plan is, or
  // when the photograph itself is.
  block.greyStamp = options.colourMode == 'G' || entry.components == 1;
  const DecodeScale scale = entryDecodeScale(entry);
  if (scale.eighths != kFullScale) block.eighths = wordToText(scale.eighths);
  block.xMultiplier = wordToText(scale.x.multiplier);
  block.xDivisor = wordToText(scale.x.divisor);
  block.yMultiplier = wordToText(scale.y.multiplier);
  block.yDivisor = wordToText(scale.y.divisor);
  std::string text;
  for (const std::string& line : entryBlockLines(block)) addLine(text, line);
  return text;
}

// The text of every entry's block, in list order.
std::string entryBlocks(const std::vector<std::string>& labels) {
  std::string text;
  std::size_t i = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    text += entryBlock(*cursor, labels[i++]);
  }
  return text;
}

// The line of a file of the plan that deletes NAME when it is there.
void addDeleteLine(std::string& text, std::string_view name) {
  addLine(text, "IF EXIST " + std::string(name) + " DEL " + std::string(name) + " >NUL");
}

// What one plan writes and names: the digest of its entry blocks and the
// merged image's name without its extension.
struct PlanNames {
  std::string digest;
  std::string merged;
};

// The merged image: INDEX here; in the TEMP directory, a name of this plan's
// own, from the working folder's identity and the plan's digest, so that
// plans of other folders that share one TEMP never meet there (within one
// folder, the lock lets one run at a time go).
std::string mergedImageName(const std::string& prefix, const std::string& digest) {
  if (prefix.empty()) return "INDEX";
  std::string here = dos::currentDirectory();
  if (here.size() > 3) here.pop_back();  // its closing "\\"
  dos::FileKey folder;
  dos::fileKey(here, folder);
  const std::string mixed = planDigest(std::to_string(folder.device) + ":" +
                                       std::to_string(folder.inode) + ":" + here + ":" + digest);
  return prefix + "I" + mixed.substr(0, 7);
}

void writeIndexBatch(const std::vector<std::string>& labels, const std::string& blocks,
                     const PlanNames& names) {
  createScript(indexBatch, "INDEX.BAT", msg::openingIndexBatch);

  std::string text;
  addLine(text, "@ECHO OFF");
  addLine(text, std::string(kScriptMark) + names.digest);
  addLine(text, kIndexHeading);
  writeScriptText(indexBatch, text, msg::writingBatch);
  writeScriptText(indexBatch, blocks, msg::writingBatch);

  const std::string& merged = names.merged;
  const bool elsewhere = merged != "INDEX";
  text.clear();
  addLine(text, "ECHO *** Merging scaled images ***");
  addDeleteLine(text, "INDEX.TGA");
  if (elsewhere) addDeleteLine(text, merged + ".TGA");
  // A white sheet is made white: the type's "W".
  addLine(text, "RASPASTE " + merged + " " + wordToText(options.indexWidth) + " " +
                    wordToText(options.indexHeight) + " " + options.colourMode +
                    (options.lightSheet ? "W" : "") + " INDEX.MRG");
  addLine(text, kErrorTestLine);
  addLine(text, "ECHO *** Writing image names ***");
  addLine(text, "RASLABEL " + merged + " @INDEX.WRT");
  addLine(text, kErrorTestLine);
  if (elsewhere) {
    // The merged image is brought here under the name the encoder reads.
    addLine(text, "COPY " + merged + ".TGA INDEX.TGA >NUL");
    addLine(text, "DEL " + merged + ".TGA >NUL");
  }
  addLine(text, "ECHO *** Compressing index image ***");
  // The resolution goes into the JPEG, so that the sheet prints at its size.
  const std::string density =
      options.resolution != 0 ? "-dpi " + wordToText(options.resolution) + " " : "";
  // The sheet of an earlier run goes first: the ready line below comes only
  // when this run's encoder made one.
  addDeleteLine(text, "INDEX.JPG");
  addLine(text, std::string("CJPEG -q 75 -o -sm 10 ") + (options.colourMode == 'G' ? "-gr " : "") +
                    density + "-mark " + names.digest + " INDEX.TGA");
  // The encoder leaves no INDEX.JPG of its own when it fails; the stamps go
  // only once the index image is there, so a rerun pastes again from them.
  addLine(text, kErrorTestLine);
  addLine(text, "IF NOT EXIST INDEX.JPG GOTO SCRPTERR");
  addLine(text, "ECHO *** Cleaning up ***");
  writeScriptText(indexBatch, text, msg::writingBatch);

  for (const std::string& label : labels) {
    text.clear();
    addDeleteLine(text, label + ".TGS");
    writeScriptText(indexBatch, text, msg::writingBatch);
  }

  text.clear();
  addLine(text, "ECHO *** Ready, index image successfully built ***");
  addLine(text, "GOTO SCRPTEND");
  addLine(text, ":SCRPTERR");
  addLine(text, "ECHO " + std::string(58, '*'));
  addLine(text, "ECHO An error occured during processing, keeping intact stamps.");
  addLine(text, "ECHO Please fix the problem, then run INDEX again to build the");
  addLine(text, "ECHO remaining stamps and the index image.");
  addLine(text, "ECHO If you want to start from the beginning, run CLEANUP");
  addLine(text, "ECHO and plan again.");
  addLine(text, ":SCRPTEND");
  writeScriptText(indexBatch, text, msg::writingBatch);

  closeScript(indexBatch, msg::closingBatch);
}

// A file of the plan and the temp file it is built in.
void addDeleteLines(std::string& text, const std::string& name) {
  addDeleteLine(text, name);
  addDeleteLine(text, dos::tempNameFor(name));
}

// Deletes this plan's files by name, never by pattern: a file of the user's
// in the folder is never one of them.
void writeCleanupBatch(const std::vector<std::string>& labels, const PlanNames& names) {
  createScript(cleanupBatch, "CLEANUP.BAT", msg::openingCleanupBatch);
  std::string text;
  addLine(text, "@ECHO OFF");
  addLine(text, std::string(kScriptMark) + names.digest);
  addLine(text, kCleanupHeading);
  for (const std::string& label : labels) {
    addDeleteLines(text, label + ".TGS");
    addDeleteLines(text, label + ".TGA");
  }
  addDeleteLines(text, "INDEX.TGA");
  if (names.merged != "INDEX") addDeleteLines(text, names.merged + ".TGA");
  addDeleteLine(text, dos::tempNameFor("INDEX.JPG"));
  // The scripts' own temp files, left only by a planner that was killed.
  for (const char* script : {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"}) {
    addDeleteLine(text, dos::tempNameFor(script));
  }
  addDeleteLine(text, kPlanLockFile);
  addDeleteLine(text, "INDEX.BAT");
  addDeleteLine(text, "INDEX.MRG");
  addDeleteLine(text, "INDEX.WRT");
  text += "DEL CLEANUP.BAT";  // the cleanupBatch deletes itself: nothing may follow
  writeScriptText(cleanupBatch, text, msg::writingBatch);
  closeScript(cleanupBatch, msg::closingBatch);
}

void writeMergeScript(const std::vector<std::string>& labels) {
  createScript(mergeScript, "INDEX.MRG", msg::openingMergeScript);
  std::size_t i = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    std::string line;
    addLine(line, wordToText(cursor->x) + " " + wordToText(cursor->y) + " " + labels[i++] + ".TGS");
    writeScriptText(mergeScript, line, msg::writingMergeScript);
  }
  closeScript(mergeScript, msg::closingMergeScript);
}

void writeTextScript() {
  createScript(textScript, "INDEX.WRT", msg::openingTextScript);
  // One line per entry; a stamp too narrow for a label gets a line that
  // writes nothing. The direction carries the glyph scale when it is more
  // than 1 ("R3") and "K" for black names on a white sheet.
  std::string direction = "R";
  if (options.glyphScale > 1) direction += wordToText(options.glyphScale);
  if (options.lightSheet) direction += "K";
  for (const LabelPlace& label : placeLabels()) {
    std::string line;
    addLine(line, std::to_string(label.x) + " " + std::to_string(label.y) + " " + direction + " " +
                      label.text);
    writeScriptText(textScript, line, msg::writingTextScript);
  }
  closeScript(textScript, msg::closingTextScript);
}

}  // namespace

std::string batchLabel(std::string_view name) {
  std::string label = baseName(name).substr(0, 8);
  if (label.size() == 8) label.erase(0, 1);
  return label;
}

std::vector<std::string> distinctBatchLabels() {
  std::set<std::string> own;  // every label as its entry makes it
  for (const ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    own.insert(batchLabel(entry->name));
  }
  // The other work files of a plan: a photograph INDEX.JPG must not decode
  // into the merged image INDEX.TGA.
  std::set<std::string> taken = {"INDEX", "CLEANUP"};
  std::vector<std::string> labels;
  for (const ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    std::string label = batchLabel(entry->name);
    if (taken.contains(label)) {
      // The batch would jump to the earlier entry's label. The label's first
      // characters and a number, 7 characters at most like every label, and
      // none that another entry makes itself.
      for (std::uint32_t number = 2;; ++number) {
        const std::string digits = std::to_string(number);
        const std::string candidate = label.substr(0, 7 - digits.size()) + digits;
        if (!own.contains(candidate) && !taken.contains(candidate)) {
          label = candidate;
          break;
        }
      }
    }
    taken.insert(label);
    labels.push_back(label);
  }
  return labels;
}

std::string findTempPrefix() {
  std::string value = dos::environmentValue("TEMP");
  if (value.empty()) value = dos::environmentValue("TMP");
  if (value.empty()) return value;
  // A host path ("/tmp", as Linux sets it) means the directory in its DOS form.
  std::string full;
  if (value.front() == '/' && dos::fullPath(value, full) == dos::kSuccess) value = full;
  if (value.size() == 2 && value[1] == ':') value += '\\';
  if (value.back() != '\\' && directoryExists(value)) value += '\\';
  if (value.size() + std::string_view("INDEX.TGA").size() > kMaxNameLength) {
    warning(msg::tempTooLong + value);
    return {};
  }
  return value;
}

void checkPlanFiles() {
  const PlanFile batch = batchFileOwner("INDEX.BAT", kIndexHeading);
  const PlanFile cleanup = batchFileOwner("CLEANUP.BAT", kCleanupHeading);
  if (batch == PlanFile::other) fatalError(msg::notThePlanners("INDEX.BAT"));
  if (cleanup == PlanFile::other) fatalError(msg::notThePlanners("CLEANUP.BAT"));
  // The scripts carry no mark of their own: they are the plan's when a batch
  // file of the planner stands beside them.
  const bool planBeside = batch != PlanFile::missing || cleanup != PlanFile::missing;
  for (const char* script : {"INDEX.MRG", "INDEX.WRT"}) {
    std::uint8_t attributes = 0;
    if (!planBeside && dos::getAttributes(script, attributes) == dos::kSuccess) {
      fatalError(msg::notThePlanners(script));
    }
  }
  // A sheet of an earlier version of the encoder has no mark: it is known by
  // the batch file of an earlier version beside it.
  if (indexImageOwner("INDEX.JPG") == PlanFile::other && batch != PlanFile::earlier) {
    fatalError(msg::notAnIndexImage);
  }
}

int removeEarlierWork(const std::vector<std::string>& labels) {
  std::vector<std::string> names = {"INDEX.TGA"};
  for (const std::string& label : labels) {
    names.push_back(label + ".TGS");
    names.push_back(label + ".TGA");
  }
  int removed = 0;
  for (const std::string& name : names) {
    if (!fileExists(name)) continue;
    // A stamp that stayed would be pasted into this plan's index image.
    recordIoError(dos::deleteFile(name));
    checkIo(msg::deletingFile + name);
    ++removed;
  }
  if (removed > 0) {
    dos::writeLine(msg::removed + std::to_string(removed) +
                   (removed == 1 ? msg::workFile : msg::workFiles) + msg::ofEarlierPlan);
  }
  return removed;
}

void writeScripts() {
  // The work files are made here; their full names must fit the programs.
  if (dos::currentDirectory().size() + std::string_view("CLEANUP.BAT").size() > kMaxNameLength) {
    fatalError(msg::directoryTooLong);
  }
  checkPlanFiles();
  // One process at a time works on the plan of a folder: a batch run going
  // on would go on with stamps of the old plan.
  dos::PlanLock lock;
  std::string refusal;
  int status = dos::kSuccess;
  if (!lockPlan("", kPlannerHolder, lock, refusal, status)) {
    if (!refusal.empty()) fatalError(": " + refusal);
    recordIoError(status);
    checkIo(msg::openingLock + std::string(kPlanLockFile));
  }
  const std::vector<std::string> labels = distinctBatchLabels();
  removeEarlierWork(labels);
  const std::string blocks = entryBlocks(labels);
  PlanNames names;
  names.digest = planDigest(blocks);
  names.merged = mergedImageName(findTempPrefix(), names.digest);
  writeIndexBatch(labels, blocks, names);
  writeCleanupBatch(labels, names);
  writeMergeScript(labels);
  writeTextScript();
  commitScripts();
  dos::releasePlanLock(lock);
}
