#include "planner/scripts.h"

#include <cstdint>
#include <set>

#include "common/common.h"
#include "common/entry_block.h"
#include "common/pending_output.h"
#include "font/font.h"
#include "planner/image_list.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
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

// Renames the complete temp files over the scripts, INDEX.BAT last, so that
// the batch file never stands beside scripts of another plan. Should a rename
// fail after others were done, INDEX.BAT is deleted: no plan is better than a
// mixed one.
void commitScripts() {
  bool renamed = false;  // a script of the new plan is in place
  std::vector<PendingOutput*> order = {&cleanupBatch};
  for (std::size_t i = 0; i < mergeScripts.size(); ++i) {
    if (!mergeScripts[i].tempName.empty()) order.push_back(&mergeScripts[i]);
    if (!textScripts[i].tempName.empty()) order.push_back(&textScripts[i]);
  }
  order.push_back(&indexBatch);
  for (PendingOutput* script : order) {
    if (commitPendingOutput(*script)) {
      renamed = true;
      continue;
    }
    if (renamed) dos::deleteFile(indexBatch.name);
    recordIoError(script->status);
    checkIo(msg::renamingScript + script->tempName + msg::renamingTo + script->name);
  }
}

// With several sheets the scripts of each sheet go into place as soon as they
// are written: the platform holds only a few temp files at a time, and a plan
// may have up to 999 sheets. Before the first of them replaces a script of
// the earlier plan, that plan's INDEX.BAT goes, so that a plan failing from
// here on leaves no batch file beside scripts of another plan; INDEX.BAT and
// CLEANUP.BAT still go into place last.
void commitSheetScripts(std::size_t sheet) {
  if (sheet == 0 && fileExists("INDEX.BAT")) {
    recordIoError(dos::deleteFile("INDEX.BAT"));
    checkIo(std::string(msg::deletingFile) + "INDEX.BAT");
  }
  for (PendingOutput* script : {&mergeScripts[sheet], &textScripts[sheet]}) {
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
// warnings (2) gives an image and goes on.
std::string entryBlock(const ImageEntry& entry, const std::string& label) {
  EntryBlock block;
  block.label = label;
  block.grey = options.colourMode == 'G';
  block.fileSize = std::to_string(entry.fileSize);
  block.fileTime = std::to_string(entry.fileTime);
  block.photograph = entry.name;
  // Under /E every photograph has its own ratio.
  block.multiplier = wordToText(entry.divisor != 0 ? entry.multiplier : scaleMultiplier);
  block.divisor = wordToText(entry.divisor != 0 ? entry.divisor : scaleDivisor);
  std::string text;
  for (const std::string& line : entryBlockLines(block)) addLine(text, line);
  return text;
}

// The lines that merge, label and compress one sheet `name` (INDEX.TGA to
// INDEX.JPG with one sheet), with `jumpLabel` for the copy of a merged image
// made elsewhere; `shown` follows the merge line's message.
void addSheetLines(std::string& text, const std::string& prefix, const std::string& name,
                   const std::string& jumpLabel, const std::string& shown) {
  const std::string merged = prefix + name;
  addLine(text, "ECHO *** Merging scaled images" + shown + " ***");
  addLine(text, "IF EXIST " + name + ".TGA DEL " + name + ".TGA >NUL");
  addLine(text, "IF EXIST " + merged + ".TGA DEL " + merged + ".TGA >NUL");
  addLine(text, "RASPASTE " + merged + " " + wordToText(options.indexWidth) + " " +
                    wordToText(options.indexHeight) + " " + options.colourMode + " " + name +
                    ".MRG");
  addLine(text, kErrorTestLine);
  addLine(text, "ECHO *** Writing image names ***");
  addLine(text, "RASLABEL " + merged + " @" + name + ".WRT");
  addLine(text, kErrorTestLine);
  if (!prefix.empty()) {
    // The merged image is brought here, unless the prefix led here anyway.
    addLine(text, "IF EXIST " + name + ".TGA GOTO " + jumpLabel);
    addLine(text, "COPY " + merged + ".TGA . >NUL");
    addLine(text, "DEL " + merged + ".TGA >NUL");
    addLine(text, ":" + jumpLabel);
  }
  addLine(text, "ECHO *** Compressing index image ***");
  addLine(text, options.colourMode == 'G' ? "CJPEG -q 75 -o -sm 10 -gr " + name + ".TGA"
                                          : "CJPEG -q 75 -o -sm 10 " + name + ".TGA");
  // The encoder leaves no JPEG of its own when it fails; the stamps go only
  // once every index image is there, so a rerun pastes again from them.
  addLine(text, kErrorTestLine);
}

void writeIndexBatch(const std::vector<std::string>& labels) {
  createScript(indexBatch, "INDEX.BAT", msg::openingIndexBatch);

  std::string text;
  addLine(text, "@ECHO OFF");
  addLine(text, "ECHO *** Decompressing and scaling JPEG images ***");
  writeScriptText(indexBatch, text, msg::writingBatch);

  // The blocks of every sheet first: the job runner takes them side by side.
  std::size_t i = 0;
  for (const ImageEntry* entry : allEntries()) {
    writeScriptText(indexBatch, entryBlock(*entry, labels[i++]), msg::writingBatch);
  }

  const std::string prefix = findTempPrefix();
  text.clear();
  if (sheetCount() == 1) {
    addSheetLines(text, prefix, "INDEX", "SCRPTLAB", "");
  } else {
    for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
      const std::string name = sheetName(sheet);
      // Each sheet's own jump label: SCRPT and its number, which no entry's
      // label (ending in S or A) can be.
      addSheetLines(text, prefix, name, "SCRPT" + name.substr(5),
                    " (" + std::to_string(sheet + 1) + " of " + std::to_string(sheetCount()) + ")");
      // The uncompressed sheet goes once its JPEG is made: one at a time
      // takes room on the disk.
      addLine(text, "IF EXIST " + name + ".TGA DEL " + name + ".TGA >NUL");
    }
  }
  addLine(text, "ECHO *** Cleaning up ***");
  writeScriptText(indexBatch, text, msg::writingBatch);

  for (const std::string& label : labels) {
    text.clear();
    addLine(text, "IF EXIST " + label + ".TGS DEL " + label + ".TGS >NUL");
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
  addLine(text, "ECHO If you want to start from the beginning, delete all files");
  addLine(text, "ECHO with a .TGS extension (DEL *.TGS).");
  addLine(text, ":SCRPTEND");
  writeScriptText(indexBatch, text, msg::writingBatch);

  closeScript(indexBatch, msg::closingBatch);
}

void writeCleanupBatch() {
  createScript(cleanupBatch, "CLEANUP.BAT", msg::openingCleanupBatch);
  std::string text;
  addLine(text, "@ECHO OFF");
  addLine(text, "ECHO *** Deleting unnecessary files ***");
  addLine(text, "IF EXIST *.TGS DEL *.TGS >NUL");
  addLine(text, "IF EXIST *.TGA DEL *.TGA >NUL");
  addLine(text, "IF EXIST *.??$ DEL *.??$ >NUL");  // temp files of runs that were killed
  addLine(text, "IF EXIST INDEX.BAT DEL INDEX.BAT >NUL");
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    const std::string name = sheetName(sheet);
    addLine(text, "IF EXIST " + name + ".MRG DEL " + name + ".MRG >NUL");
    addLine(text, "IF EXIST " + name + ".WRT DEL " + name + ".WRT >NUL");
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
// sheets the footer centred on the sheet's last text row.
void writeTextScript(PendingOutput& script, const std::string& name, std::size_t index) {
  createScript(script, name + ".WRT", msg::opening + name + ".WRT" + msg::forWriting);
  // One line per entry; a stamp too narrow for a label gets a line that
  // writes nothing.
  for (const LabelPlace& label : placeLabels()) {
    std::string line;
    addLine(line, std::to_string(label.x) + " " + std::to_string(label.y) + " R " + label.text);
    writeScriptText(script, line, msg::writingTextScript);
  }
  if (sheetCount() > 1) {
    const std::string footer = footerText(index, options.indexWidth / kGlyphSize);
    if (!footer.empty()) {
      const std::int32_t width = kGlyphSize * static_cast<std::int32_t>(footer.size());
      std::string line;
      addLine(line, std::to_string((options.indexWidth - width) / 2) + " " +
                        std::to_string(options.indexHeight - kGlyphSize) + " R " + footer);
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
  const std::vector<std::string> labels = distinctBatchLabels();
  removeEarlierWork(labels);
  writeIndexBatch(labels);
  writeCleanupBatch();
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
}
