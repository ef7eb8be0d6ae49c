#include "planner/scripts.h"

#include <cstdint>
#include <set>

#include "common/common.h"
#include "common/entry_block.h"
#include "common/pending_output.h"
#include "common/plan_files.h"
#include "font/font.h"
#include "planner/decode_scale.h"
#include "planner/image_list.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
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
// One merge script and one text script per sheet (sheets.h).
std::vector<PendingOutput> mergeScripts;
std::vector<PendingOutput> textScripts;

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

// The earlier plan's INDEX.BAT goes before the first file of the new plan
// replaces one of the earlier's, and the plan stops when it cannot: a plan
// that ends between its renames (killed, or a rename refused) leaves no batch
// file that would run with the scripts of another plan. No plan is better
// than a mixed one.
void deleteEarlierBatch() {
  if (!fileExists(indexBatch.name)) return;
  recordIoError(dos::deleteFile(indexBatch.name));
  checkIo(msg::deletingFile + indexBatch.name);
}

void commitScript(PendingOutput& script) {
  if (commitPendingOutput(script)) return;
  recordIoError(script.status);
  checkIo(msg::renamingScript + script.tempName + msg::renamingTo + script.name);
}

// Renames the complete temp files over the scripts, INDEX.BAT last.
void commitScripts() {
  deleteEarlierBatch();
  commitScript(cleanupBatch);
  for (std::size_t i = 0; i < mergeScripts.size(); ++i) {
    if (!mergeScripts[i].tempName.empty()) commitScript(mergeScripts[i]);
    if (!textScripts[i].tempName.empty()) commitScript(textScripts[i]);
  }
  commitScript(indexBatch);
}

// With several sheets the scripts of each sheet go into place as soon as they
// are written: the platform holds only a few temp files at a time, and a plan
// may have up to 999 sheets. The earlier plan's INDEX.BAT goes first;
// INDEX.BAT and CLEANUP.BAT still go into place last.
void commitSheetScripts(std::size_t sheet) {
  if (sheet == 0) deleteEarlierBatch();
  commitScript(mergeScripts[sheet]);
  commitScript(textScripts[sheet]);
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
  // Under /E every photograph has its own ratio (entryDecodeScale takes it).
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

// The text of every entry's block, in list order, every sheet's: the job
// runner takes them side by side.
std::string entryBlocks(const std::vector<std::string>& labels) {
  std::string text;
  std::size_t i = 0;
  for (const ImageEntry* entry : allEntries()) text += entryBlock(*entry, labels[i++]);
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

// The mark of sheet `name` of several: each sheet's JPEG is its own.
std::string sheetDigest(const std::string& digest, const std::string& name) {
  return planDigest(digest + ":" + name);
}

// The label past the lines of the sheet `name` of several (SHEET01 for
// INDEX01): it ends in a digit, and an entry's labels end in S or A.
std::string sheetEndLabel(const std::string& name) {
  return "SHEET" + name.substr(std::string_view("INDEX").size());
}

// The lines that take a sheet `name` of several made by an earlier run of
// this plan as it is: the decoder's check deletes a JPEG that does not carry
// the sheet's mark `digest` (of another plan, or of none), and the lines that
// make the sheet are skipped when one is left.
void addSheetSkipLines(std::string& text, const std::string& name, const std::string& digest) {
  const std::string image = name + ".JPG";
  addLine(text, "IF EXIST " + image + " DJPEG -check -mark " + digest + " " + image);
  addLine(text, kErrorTestLine);
  addLine(text, "IF EXIST " + image + " ECHO " + image + " already exists");
  addLine(text, "IF EXIST " + image + " GOTO " + sheetEndLabel(name));
}

// The lines that merge, label and compress one sheet `name` (INDEX.TGA to
// INDEX.JPG with one sheet), merged as `merged` (the sheet's own name, or a
// name of the plan's own in TEMP) and marked with `digest`; `shown` follows
// the merge line's message.
void addSheetLines(std::string& text, const std::string& name, const std::string& merged,
                   const std::string& digest, const std::string& shown) {
  const bool elsewhere = merged != name;
  addLine(text, "ECHO *** Merging scaled images" + shown + " ***");
  addDeleteLine(text, name + ".TGA");
  if (elsewhere) addDeleteLine(text, merged + ".TGA");
  // A white sheet is made white: the type's "W".
  addLine(text, "RASPASTE " + merged + " " + wordToText(options.indexWidth) + " " +
                    wordToText(options.indexHeight) + " " + options.colourMode +
                    (options.lightSheet ? "W" : "") + " " + name + ".MRG");
  addLine(text, kErrorTestLine);
  addLine(text, "ECHO *** Writing image names ***");
  addLine(text, "RASLABEL " + merged + " @" + name + ".WRT");
  addLine(text, kErrorTestLine);
  if (elsewhere) {
    // The merged image is brought here under the name the encoder reads.
    addLine(text, "COPY " + merged + ".TGA " + name + ".TGA >NUL");
    addLine(text, "DEL " + merged + ".TGA >NUL");
  }
  addLine(text, "ECHO *** Compressing index image ***");
  // The resolution goes into the JPEG, so that the sheet prints at its size.
  const std::string density =
      options.resolution != 0 ? "-dpi " + wordToText(options.resolution) + " " : "";
  // The sheet of an earlier run goes first: the ready line comes only when
  // this run's encoder made one.
  addDeleteLine(text, name + ".JPG");
  addLine(text, std::string("CJPEG -q 75 -o -sm 10 ") + (options.colourMode == 'G' ? "-gr " : "") +
                    density + "-mark " + digest + " " + name + ".TGA");
  // The encoder leaves no JPEG of its own when it fails; the stamps go only
  // once every index image is there, so a rerun pastes again from them.
  addLine(text, kErrorTestLine);
  addLine(text, "IF NOT EXIST " + name + ".JPG GOTO SCRPTERR");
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

  text.clear();
  if (sheetCount() == 1) {
    addSheetLines(text, "INDEX", names.merged, names.digest, "");
  } else {
    // A run that failed after some sheets were made leaves them; the run
    // that resumes it makes only the others. (With one sheet there is none
    // to keep: the sheet is the run's last step.)
    for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
      const std::string name = sheetName(sheet);
      const std::string digest = sheetDigest(names.digest, name);
      addSheetSkipLines(text, name, digest);
      addSheetLines(text, name, names.merged == "INDEX" ? name : names.merged, digest,
                    " (" + std::to_string(sheet + 1) + " of " + std::to_string(sheetCount()) + ")");
      addLine(text, ":" + sheetEndLabel(name));
      // The uncompressed sheet goes once its JPEG is made: one at a time
      // takes room on the disk.
      addDeleteLine(text, name + ".TGA");
    }
  }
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
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    addDeleteLines(text, sheetName(sheet) + ".TGA");
  }
  if (names.merged != "INDEX") addDeleteLines(text, names.merged + ".TGA");
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    addDeleteLine(text, dos::tempNameFor(sheetName(sheet) + ".JPG"));
  }
  // The scripts' own temp files, left only by a planner that was killed.
  addDeleteLine(text, dos::tempNameFor("INDEX.BAT"));
  addDeleteLine(text, dos::tempNameFor("CLEANUP.BAT"));
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    addDeleteLine(text, dos::tempNameFor(sheetName(sheet) + ".MRG"));
    addDeleteLine(text, dos::tempNameFor(sheetName(sheet) + ".WRT"));
  }
  addDeleteLine(text, kPlanLockFile);
  addDeleteLine(text, "INDEX.BAT");
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    addDeleteLine(text, sheetName(sheet) + ".MRG");
    addDeleteLine(text, sheetName(sheet) + ".WRT");
  }
  text += "DEL CLEANUP.BAT";  // the cleanupBatch deletes itself: nothing may follow
  writeScriptText(cleanupBatch, text, msg::writingBatch);
  closeScript(cleanupBatch, msg::closingBatch);
}

// The merge script of the selected sheet; `next` is the index of its first
// entry's label and moves past its last.
void writeMergeScript(PendingOutput& script, const std::string& name,
                      const std::vector<std::string>& labels, std::size_t& next) {
  createScript(script, name + ".MRG", msg::opening + name + ".MRG" + msg::forWriting);
  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    std::string line;
    addLine(line,
            wordToText(cursor->x) + " " + wordToText(cursor->y) + " " + labels[next++] + ".TGS");
    writeScriptText(script, line, msg::writingMergeScript);
  }
  closeScript(script, msg::closingMergeScript);
}

// The text script of the selected sheet `index`: the names, and with several
// sheets the footer centred on the sheet's last text row (inside the margin
// on paper).
void writeTextScript(PendingOutput& script, const std::string& name, std::size_t index) {
  createScript(script, name + ".WRT", msg::opening + name + ".WRT" + msg::forWriting);
  // One line per entry; a stamp too narrow for a label gets a line that
  // writes nothing. The direction carries the glyph scale when it is more
  // than 1 ("R3"), "K" for black names on a white sheet and "W" for the
  // 16-pixel font (labels.h).
  const std::string direction = directionField(planFont);
  for (const LabelPlace& label : placeLabels()) {
    std::string line;
    addLine(line, std::to_string(label.x) + " " + std::to_string(label.y) + " " + direction + " " +
                      label.text);
    writeScriptText(script, line, msg::writingTextScript);
  }
  if (sheetCount() > 1) {
    const std::int32_t cell = kGlyphSize * options.glyphScale;
    const std::int32_t margin = options.onPaper ? options.margin : 0;
    const std::string footer =
        footerText(index, static_cast<std::size_t>((options.indexWidth - 2 * margin) / cell));
    if (!footer.empty()) {
      const std::int32_t width = cell * static_cast<std::int32_t>(footer.size());
      std::string line;
      // The footer is in font codes of the 8 x 8 font, one text row high,
      // whatever the names' font.
      addLine(line, std::to_string((options.indexWidth - width) / 2) + " " +
                        std::to_string(options.indexHeight - margin - cell) + " " +
                        directionField(LabelFont::small) + " " + footer);
      writeScriptText(script, line, msg::writingTextScript);
    }
  }
  closeScript(script, msg::closingTextScript);
}

}  // namespace

std::string batchLabel(std::string_view name) {
  std::string label = baseName(name).substr(0, 8);
  if (label.size() == 8) label.erase(0, 1);
  return label;
}

std::vector<std::string> distinctBatchLabels() {
  const std::vector<ImageEntry*> entries = allEntries();
  std::set<std::string> own;  // every label as its entry makes it
  for (const ImageEntry* entry : entries) own.insert(batchLabel(entry->name));
  // The other work files of a plan: a photograph INDEX.JPG must not decode
  // into the merged image INDEX.TGA, nor INDEX01.JPG into a sheet's.
  std::set<std::string> taken = {"INDEX", "CLEANUP"};
  const bool several = sheetCount() > 1;
  std::vector<std::string> labels;
  for (const ImageEntry* entry : entries) {
    std::string label = batchLabel(entry->name);
    if (taken.contains(label) || (several && isSheetName(label))) {
      // The batch would jump to the earlier entry's label. The label's first
      // characters and a number, 7 characters at most like every label, and
      // none that another entry makes itself.
      for (std::uint32_t number = 2;; ++number) {
        const std::string digits = std::to_string(number);
        const std::string candidate = label.substr(0, 7 - digits.size()) + digits;
        if (!own.contains(candidate) && !taken.contains(candidate) &&
            !(several && isSheetName(candidate))) {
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

std::string tempPrefixOfEnvironment() {
  std::string value = dos::environmentValue("TEMP");
  if (value.empty()) value = dos::environmentValue("TMP");
  if (value.empty()) return value;
  // A host path ("/tmp", as Linux sets it) means the directory in its DOS form.
  std::string full;
  if (value.front() == '/' && dos::fullPath(value, full) == dos::kSuccess) value = full;
  if (value.size() == 2 && value[1] == ':') value += '\\';
  if (value.back() != '\\' && directoryExists(value)) value += '\\';
  return value;
}

bool tempPrefixFits(std::string_view prefix) {
  return prefix.size() + std::string_view("INDEX.TGA").size() <= kMaxNameLength;
}

std::string findTempPrefix() {
  const std::string value = tempPrefixOfEnvironment();
  if (!tempPrefixFits(value)) {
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
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    for (const std::string& script : {sheetName(sheet) + ".MRG", sheetName(sheet) + ".WRT"}) {
      std::uint8_t attributes = 0;
      if (!planBeside && dos::getAttributes(script, attributes) == dos::kSuccess) {
        fatalError(msg::notThePlanners(script));
      }
    }
    // A sheet of an earlier version of the encoder has no mark: it is known
    // by the batch file of an earlier version beside it.
    const std::string image = sheetName(sheet) + ".JPG";
    if (indexImageOwner(image) == PlanFile::other && batch != PlanFile::earlier) {
      fatalError(msg::notAnIndexImage(image));
    }
  }
}

int removeEarlierWork(const std::vector<std::string>& labels) {
  std::vector<std::string> names;
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet)
    names.push_back(sheetName(sheet) + ".TGA");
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
  mergeScripts.assign(sheetCount(), PendingOutput{});
  textScripts.assign(sheetCount(), PendingOutput{});
  std::size_t next = 0;
  ImageEntry* const first = head;
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    selectSheet(sheet);
    writeMergeScript(mergeScripts[sheet], sheetName(sheet), labels, next);
    writeTextScript(textScripts[sheet], sheetName(sheet), sheet);
    if (sheetCount() > 1) commitSheetScripts(sheet);
  }
  head = first;
  commitScripts();
  dos::releasePlanLock(lock);
}

void checkFrontEndsOnPath() {
  if (!dos::hostRunsBatchFiles()) return;
  for (const std::string_view name : {"DJPEG", "CJPEG"}) {
    std::string first, own;
    if (!dos::findOnSearchPath(name, first)) {
      warning(std::string(name) + msg::frontEndMissing);
    } else if (!dos::findExecutable(dos::programDirectory(), name, own) ||
               dos::upperCase(first) != dos::upperCase(own)) {
      warning(msg::frontEndFirst + std::string(name) + msg::frontEndForeign);
    }
  }
}
