// The entry block: its lines as templates over the fields of EntryBlock, one
// writer and one recogniser over them.
//
// A template is the line's text with "{name}" where a field stands. A value
// field stands for its text; a switch field for its words when it is on and
// for its other words (often none) when it is off; an optional value for its
// words, its text and the words after it when it has a text, and for nothing
// when it is empty. The recogniser takes a field where it first
// meets it (a value: the longest run of its characters, which must end where
// a character outside them follows) and compares each later place with what
// it took, so a value stands the same throughout the block.
#include "common/entry_block.h"

#include <array>

namespace {

bool isLabelCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-~!#$'()@{}").find(c) != std::string_view::npos;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A photograph's name: one word that the interpreter passes on unchanged.
bool isNameCharacter(char c) {
  return std::string_view(" \t\"<>|%").find(c) == std::string_view::npos;
}

struct Field {
  std::string_view name;
  std::string EntryBlock::*text = nullptr;  // a value of 1 to `most` characters
  bool (*accepts)(char) = nullptr;
  std::size_t most = 0;
  bool EntryBlock::*on = nullptr;  // a switch: `words` when on,
  std::string_view words;          // (or before an optional value)
  std::string_view otherwise;      // `otherwise` when off
  std::string_view after;          // after an optional value
};

constexpr std::size_t kUnlimited = std::string_view::npos;

constexpr Field kFields[] = {
    {"label", &EntryBlock::label, isLabelCharacter, 7, nullptr, {}, {}, {}},
    {"grey", nullptr, nullptr, 0, &EntryBlock::grey, "-gr ", {}, {}},
    {"kind", nullptr, nullptr, 0, &EntryBlock::greyStamp, "G", "C", {}},
    {"size", &EntryBlock::fileSize, isDigit, 20, nullptr, {}, {}, {}},
    {"time", &EntryBlock::fileTime, isDigit, 20, nullptr, {}, {}, {}},
    {"device", &EntryBlock::device, isDigit, 20, nullptr, {}, {}, {}},
    {"inode", &EntryBlock::inode, isDigit, 20, nullptr, {}, {}, {}},
    {"photograph", &EntryBlock::photograph, isNameCharacter, kUnlimited, nullptr, {}, {}, {}},
    {"scale", &EntryBlock::eighths, isDigit, 2, nullptr, "-scale ", {}, "/8 "},
    {"w", &EntryBlock::stampWidth, isDigit, 5, nullptr, {}, {}, {}},
    {"h", &EntryBlock::stampHeight, isDigit, 5, nullptr, {}, {}, {}},
    {"a", &EntryBlock::xMultiplier, isDigit, 3, nullptr, {}, {}, {}},
    {"b", &EntryBlock::xDivisor, isDigit, 3, nullptr, {}, {}, {}},
    {"c", &EntryBlock::yMultiplier, isDigit, 3, nullptr, {}, {}, {}},
    {"d", &EntryBlock::yDivisor, isDigit, 3, nullptr, {}, {}, {}},
};
constexpr std::size_t kFieldCount = std::size(kFields);

constexpr std::string_view kDecoderLine =
    "DJPEG -t {grey}{scale}-outfile {label}.TGA -identity {size} {time} {device}:{inode} "
    "{photograph}";
constexpr std::string_view kScalerLine =
    "RASZOOM /Q {label}.TGA {label}.TGS X*{a} Y*{c} X/{b} Y/{d}";
// Before a stamp made earlier is taken, the decoder tests that the photograph
// is still the planned one and that the stamp is whole and of the planned
// size; a stamp that is not is deleted, and made again.
constexpr std::string_view kCheckLine =
    "IF EXIST {label}.TGS DJPEG -check {grey}-stamp {label}.TGS {w} {h} {kind} -identity {size} "
    "{time} {device}:{inode} {photograph}";
constexpr std::string_view kRemoveDecoded = "IF EXIST {label}.TGA DEL {label}.TGA >NUL";

constexpr std::array<std::string_view, kEntryBlockLines> kLines = {
    kCheckLine,
    kErrorTestLine,
    "IF EXIST {label}.TGS GOTO {label}S",
    kRemoveDecoded,
    kDecoderLine,
    kErrorTestLine,
    kScalerLine,
    kErrorTestLine,
    "GOTO {label}A",
    ":{label}S",
    "ECHO {label}.TGS already exists",
    ":{label}A",
    kRemoveDecoded,
};

// The field a template names at `open` (its "{"), and where the template goes
// on after it.
std::size_t fieldAt(std::string_view line, std::size_t open, std::size_t& after) {
  const std::size_t close = line.find('}', open);
  after = close + 1;
  const std::string_view name = line.substr(open + 1, close - open - 1);
  std::size_t i = 0;
  while (i < kFieldCount && kFields[i].name != name) ++i;
  return i;
}

bool isOptional(const Field& field) {
  return field.text != nullptr && !field.words.empty();
}

std::string fieldText(const Field& field, const EntryBlock& block) {
  if (isOptional(field)) {
    const std::string& value = block.*field.text;
    return value.empty() ? value : std::string(field.words) + value + std::string(field.after);
  }
  if (field.text != nullptr) return block.*field.text;
  return std::string(block.*field.on ? field.words : field.otherwise);
}

std::string writeLine(std::string_view line, const EntryBlock& block) {
  std::string text;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '{') {
      text += line[i++];
      continue;
    }
    std::size_t after = 0;
    const std::size_t field = fieldAt(line, i, after);
    if (field < kFieldCount) text += fieldText(kFields[field], block);
    i = after;
  }
  return text;
}

// Takes the field's value from the start of `rest`; the number of characters
// it took, or npos when none fits.
std::size_t takeField(const Field& field, std::string_view rest, EntryBlock& block) {
  if (field.on != nullptr) {
    block.*field.on = rest.starts_with(field.words);
    if (block.*field.on) return field.words.size();
    return rest.starts_with(field.otherwise) ? field.otherwise.size() : std::string_view::npos;
  }
  const bool optional = isOptional(field);
  if (optional) {
    (block.*field.text).clear();
    if (!rest.starts_with(field.words)) return 0;
    rest.remove_prefix(field.words.size());
  }
  std::size_t length = 0;
  while (length < rest.size() && field.accepts(rest[length])) ++length;
  if (length == 0 || length > field.most) return std::string_view::npos;
  block.*field.text = std::string(rest.substr(0, length));
  if (!optional) return length;
  if (!rest.substr(length).starts_with(field.after)) return std::string_view::npos;
  return field.words.size() + length + field.after.size();
}

bool readLine(std::string_view line, std::string_view text, EntryBlock& block,
              std::array<bool, kFieldCount>& taken) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '{') {
      if (at == text.size() || text[at] != line[i]) return false;
      ++at;
      ++i;
      continue;
    }
    std::size_t after = 0;
    const std::size_t field = fieldAt(line, i, after);
    if (field == kFieldCount) return false;
    i = after;
    const std::string_view rest = text.substr(at);
    if (taken[field]) {
      const std::string expected = fieldText(kFields[field], block);
      if (!rest.starts_with(expected)) return false;
      at += expected.size();
    } else {
      const std::size_t length = takeField(kFields[field], rest, block);
      if (length == std::string_view::npos) return false;
      at += length;
      taken[field] = true;
    }
  }
  return at == text.size();
}

}  // namespace

std::vector<std::string> entryBlockLines(const EntryBlock& block) {
  std::vector<std::string> lines;
  for (std::string_view line : kLines) lines.push_back(writeLine(line, block));
  return lines;
}

bool readEntryBlock(const std::vector<std::string_view>& lines, EntryBlock& block) {
  if (lines.size() != kEntryBlockLines) return false;
  std::array<bool, kFieldCount> taken{};
  for (std::size_t i = 0; i < kEntryBlockLines; ++i) {
    if (!readLine(kLines[i], lines[i], block, taken)) return false;
  }
  return true;
}

bool beginsEntryBlock(std::string_view line) {
  EntryBlock block;
  std::array<bool, kFieldCount> taken{};
  return readLine(kLines[0], line, block, taken);
}
