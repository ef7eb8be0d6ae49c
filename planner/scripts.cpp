#include "planner/scripts.h"

#include <cstdint>
#include <set>

#include "common/common.h"
#include "common/entry_block.h"
#include "common/pending_output.h"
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

// Renames the complete temp files over the scripts, INDEX.BAT last, so that
// the batch file never stands beside scripts of another plan. Should a rename
// fail after others were done, INDEX.BAT is deleted: no plan is better than a
// mixed one.
void commitScripts() {
  bool renamed = false;  // a script of the new plan is in place
  for (PendingOutput* script : {&cleanupBatch, &mergeScript, &textScript, &indexBatch}) {
    if (commitPendingOutput(*script)) {
      renamed = true;
      continue;
    }
    if (renamed) dos::deleteFile(indexBatch.name);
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
  block.multiplier = wordToText(scaleMultiplier);
  block.divisor = wordToText(scaleDivisor);
  std::string text;
  for (const std::string& line : entryBlockLines(block)) addLine(text, line);
  return text;
}

void writeIndexBatch(const std::vector<std::string>& labels) {
  createScript(indexBatch, "INDEX.BAT", msg::openingIndexBatch);

  std::string text;
  addLine(text, "@ECHO OFF");
  addLine(text, "ECHO *** Decompressing and scaling JPEG images ***");
  writeScriptText(indexBatch, text, msg::writingBatch);

  std::size_t i = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    writeScriptText(indexBatch, entryBlock(*cursor, labels[i++]), msg::writingBatch);
  }

  const std::string prefix = findTempPrefix();
  const std::string merged = prefix + "INDEX";
  text.clear();
  addLine(text, "ECHO *** Merging scaled images ***");
  addLine(text, "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL");
  addLine(text, "IF EXIST " + merged + ".TGA DEL " + merged + ".TGA >NUL");
  // A white sheet is made white: the type's "W".
  addLine(text, "RASPASTE " + merged + " " + wordToText(options.indexWidth) + " " +
                    wordToText(options.indexHeight) + " " + options.colourMode +
                    (options.lightSheet ? "W" : "") + " INDEX.MRG");
  addLine(text, kErrorTestLine);
  addLine(text, "ECHO *** Writing image names ***");
  addLine(text, "RASLABEL " + merged + " @INDEX.WRT");
  addLine(text, kErrorTestLine);
  if (!prefix.empty()) {
    // The merged image is brought here, unless the prefix led here anyway.
    addLine(text, "IF EXIST INDEX.TGA GOTO SCRPTLAB");
    addLine(text, "COPY " + merged + ".TGA . >NUL");
    addLine(text, "DEL " + merged + ".TGA >NUL");
    addLine(text, ":SCRPTLAB");
  }
  addLine(text, "ECHO *** Compressing index image ***");
  // The resolution goes into the JPEG, so that the sheet prints at its size.
  const std::string density =
      options.resolution != 0 ? "-dpi " + wordToText(options.resolution) + " " : "";
  addLine(text, std::string("CJPEG -q 75 -o -sm 10 ") + (options.colourMode == 'G' ? "-gr " : "") +
                    density + "INDEX.TGA");
  // The encoder leaves no INDEX.JPG of its own when it fails; the stamps go
  // only once the index image is there, so a rerun pastes again from them.
  addLine(text, kErrorTestLine);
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
  addLine(text, "IF EXIST INDEX.MRG DEL INDEX.MRG >NUL");
  addLine(text, "IF EXIST INDEX.WRT DEL INDEX.WRT >NUL");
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
  // than 1 ("R3"), "K" for black names on a white sheet and "W" for the
  // 16-pixel font (labels.h).
  const std::string direction = directionField(planFont);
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
  const std::vector<std::string> labels = distinctBatchLabels();
  removeEarlierWork(labels);
  writeIndexBatch(labels);
  writeCleanupBatch();
  writeMergeScript(labels);
  writeTextScript();
  commitScripts();
}
