// The DOS view of the host file system; see view.h.
//
// Divisions: upper case and the wildcard test; DOS names and aliases; wildcard
// matching; the per-process cache of
// directory views; resolution of DOS paths; the public path services
// (fullPath, hostPath, dosPathOfHost, currentDirectory).
//
// Every directory is seen as a list of entries in sorted host-name order, each
// with a DOS name: its host name upper-cased when that is a valid 8.3 name,
// else an alias made in the Windows manner (IMG_20~1.JPG). The order makes the
// aliases the same in every process that looks at the same directory.
#include "platform/view.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_operations.h"
#include "platform/internal.h"
#include "platform/status.h"

namespace dos {

// ---------------------------------------------------------------- names

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool hasWildcards(std::string_view text) {
  return text.find_first_of("?*") != std::string_view::npos;
}

namespace internal {

// ---------------------------------------------------------------- DOS names

bool isDosNameCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("_-~!#$'()@{}", c) != nullptr;
}

bool isValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (unsigned char c : stem) {
    if (!isDosNameCharacter(c)) return false;
  }
  for (unsigned char c : extension) {
    if (!isDosNameCharacter(c)) return false;  // a second dot fails here too
  }
  return true;
}

namespace {

// Up to `limit` characters of `text` as they stand in an alias: blanks and dots
// dropped, letters upper-cased, every other invalid character turned into "_".
std::string aliasCharacters(std::string_view text, std::size_t limit) {
  std::string result;
  for (unsigned char c : text) {
    if (result.size() == limit) break;
    if (c == ' ' || c == '.') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    result += isDosNameCharacter(c) ? static_cast<char>(c) : '_';
  }
  return result;
}

// The two fixed parts of every alias of a host name: up to 6 characters of the
// name and up to 3 of its last extension. Leading dots (".bashrc") do not start
// an extension.
void aliasBasis(std::string_view host, std::string& stem, std::string& extension) {
  std::size_t start = 0;
  while (start < host.size() && host[start] == '.') ++start;
  const std::string_view body = host.substr(start);
  const std::size_t dot = body.rfind('.');
  stem = aliasCharacters(body.substr(0, dot), 6);
  extension =
      dot == std::string_view::npos ? std::string() : aliasCharacters(body.substr(dot + 1), 3);
}

// "~N" shortens the stem so that the name part keeps to 8 characters.
std::string aliasName(const std::string& stem, const std::string& extension, unsigned number) {
  const std::string digits = std::to_string(number);
  const std::size_t keep = std::min(stem.size(), 8 - 1 - digits.size());
  std::string name = stem.substr(0, keep) + "~" + digits;
  if (!extension.empty()) name += "." + extension;
  return name;
}

constexpr unsigned kLargestAliasNumber = 9999999;  // "~" and 7 digits fill the name part

}  // namespace

std::vector<std::string> assignDosNames(const std::vector<std::string>& sortedHostNames,
                                        const std::vector<std::string>& systemNames) {
  const std::size_t count = sortedHostNames.size();
  std::vector<std::string> names(count);
  std::unordered_set<std::string> taken;
  taken.reserve(count * 2);
  // The names the file system keeps come first: every program of the host
  // knows the entry by them.
  for (std::size_t i = 0; i < count && i < systemNames.size(); ++i) {
    std::string upper = upperCase(systemNames[i]);
    if (isValidDosName(upper) && taken.insert(upper).second) names[i] = std::move(upper);
  }
  // Valid names first, so that no alias can take a name that an entry owns.
  // A closing dot stands for an empty extension, as in DOS: "out." is OUT.
  for (std::size_t i = 0; i < count; ++i) {
    if (!names[i].empty()) continue;
    std::string upper = upperCase(sortedHostNames[i]);
    if (upper.size() >= 2 && upper.back() == '.' && upper.find('.') == upper.size() - 1) {
      upper.pop_back();
    }
    if (isValidDosName(upper) && taken.insert(upper).second) names[i] = std::move(upper);
  }
  // For one stem and extension, every number below the last one given is
  // taken, so the search for the next alias goes on from there.
  std::unordered_map<std::string, unsigned> lastNumber;
  for (std::size_t i = 0; i < count; ++i) {
    if (!names[i].empty()) continue;
    std::string stem, extension;
    aliasBasis(sortedHostNames[i], stem, extension);
    unsigned& number = lastNumber[stem + "." + extension];
    std::string alias;
    do {
      ++number;
      alias = aliasName(stem, extension, number);
    } while (!taken.insert(alias).second && number < kLargestAliasNumber);
    names[i] = std::move(alias);
  }
  return names;
}

// ---------------------------------------------------------------- wildcards

namespace {

// A name or mask as DOS compares it: 8 characters of name and 3 of extension,
// padded with blanks; "*" fills the rest of its part with "?".
void fillPart(std::string_view text, char* out, std::size_t width) {
  std::size_t j = 0;
  for (char c : text) {
    if (j == width) break;
    if (c == '*') {
      while (j < width) out[j++] = '?';
      break;
    }
    out[j++] = c;
  }
  while (j < width) out[j++] = ' ';
}

void fcbForm(std::string_view name, char out[11]) {
  const std::size_t dot = name.find('.');
  fillPart(name.substr(0, dot), out, 8);
  fillPart(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), out + 8, 3);
}

}  // namespace

bool wildcardMatches(std::string_view mask, std::string_view dosName) {
  char pattern[11], name[11];
  fcbForm(upperCase(mask), pattern);
  fcbForm(dosName, name);
  for (int i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool isDosFormMask(std::string_view mask) {
  const std::size_t dot = mask.find('.');
  const std::string_view name = mask.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
  const auto fits = [](std::string_view part, std::size_t width) {
    const std::size_t star = part.find('*');
    return part.size() <= width && (star == std::string_view::npos || star == part.size() - 1);
  };
  return fits(name, 8) && fits(extension, 3) && extension.find('.') == std::string_view::npos;
}

bool hostWildcardMatches(std::string_view mask, std::string_view hostName) {
  // Greedy matching with one back-tracking point: the last "*" met and the
  // place in the name it has taken up to.
  const auto same = [](char a, char b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return upper(a) == upper(b);
  };
  std::size_t m = 0, h = 0;
  std::size_t star = std::string_view::npos, taken = 0;
  while (h < hostName.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      taken = h;
    } else if (m < mask.size() && (mask[m] == '?' || same(mask[m], hostName[h]))) {
      ++m;
      ++h;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      h = ++taken;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// ---------------------------------------------------------------- directory views

namespace {

// The view of one directory as this process last listed it. It stays valid
// while the directory keeps its identity and its modification and change
// times. Right after a change the times may not move again for a further
// change within the file system's time granularity, so a view listed less than
// kSettleSeconds after the directory's last change is not trusted: its names
// are read again (without building the view anew when they are the same).
struct DirectoryView {
  FileStatus status;  // the directory's identity and times when it was listed
  bool trusted = false;
  std::uint64_t namesDigest = 0;
  std::size_t nameCount = 0;
  std::vector<ViewEntry> entries;
  std::unordered_map<std::string, std::uint32_t> byDosName;
  std::unordered_map<std::string, std::uint32_t> byHostName;
  std::unordered_map<std::string, std::uint32_t> byUpperHostName;  // the first in sorted order
};

constexpr std::int64_t kSettleSeconds = 2;  // the coarsest granularity in use (FAT)
constexpr std::size_t kMostViews = 256;

// Never destroyed: exit handlers may still resolve names while the program ends.
std::unordered_map<std::string, DirectoryView>& views() {
  static auto* cache = new std::unordered_map<std::string, DirectoryView>;
  return *cache;
}

// Listings built per directory, for the tests of the cache.
std::unordered_map<std::string, std::uint64_t>& buildCounts() {
  static auto* counts = new std::unordered_map<std::string, std::uint64_t>;
  return *counts;
}

// The same directory with the same times, to the nanosecond.
bool sameVersion(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode && a.modified == b.modified &&
         a.modifiedNanoseconds == b.modifiedNanoseconds && a.changed == b.changed &&
         a.changedNanoseconds == b.changedNanoseconds;
}

bool settled(const FileStatus& st, std::int64_t listedAt) {
  const bool changedLater =
      st.changed > st.modified ||
      (st.changed == st.modified && st.changedNanoseconds > st.modifiedNanoseconds);
  const std::int64_t latest = changedLater ? st.changed : st.modified;
  return listedAt > latest + kSettleSeconds;
}

// The names of a directory without "." and "..", in the order the host lists
// them, and a digest of that list.
bool readNames(const std::string& directory, std::vector<std::string>& names,
               std::uint64_t& digest) {
  if (fileOperations().list(directory.c_str(), names) != 0) return false;
  digest = 14695981039346656037ull;
  for (const std::string& name : names) {
    for (const char* p = name.c_str();; ++p) {
      digest = (digest ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
      if (*p == 0) break;
    }
  }
  return true;
}

void buildView(const std::string& directory, DirectoryView& view, std::vector<std::string>& names) {
  ++buildCounts()[directory];
  std::sort(names.begin(), names.end());
  const std::vector<std::string> dosNames =
      assignDosNames(names, systemShortNames(directory, names));
  view.entries.clear();
  view.byDosName.clear();
  view.byHostName.clear();
  view.byUpperHostName.clear();
  view.entries.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    view.byDosName.emplace(dosNames[i], index);
    view.byHostName.emplace(names[i], index);
    view.byUpperHostName.emplace(upperCase(names[i]), index);
    view.entries.push_back({std::move(names[i]), dosNames[i]});
  }
}

DirectoryView* viewOf(const std::string& directory) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  FileStatus st;
  const bool statted = fileOperations().directoryStatus(directory.c_str(), st) == 0;
  if (!statted || !st.directory) {
    const int error = statted ? ENOTDIR : errno;
    views().erase(directory);
    errno = error;
    return nullptr;
  }
  auto& cache = views();
  auto found = cache.find(directory);
  const bool same = found != cache.end() && sameVersion(found->second.status, st);
  if (same && found->second.trusted) return &found->second;

  std::vector<std::string> names;
  std::uint64_t digest = 0;
  if (!readNames(directory, names, digest)) {
    const int error = errno;
    cache.erase(directory);
    errno = error;
    return nullptr;
  }
  if (found == cache.end()) {
    if (cache.size() >= kMostViews) cache.clear();
    found = cache.emplace(directory, DirectoryView{}).first;
  }
  DirectoryView& view = found->second;
  if (!same || digest != view.namesDigest || names.size() != view.nameCount) {
    view.namesDigest = digest;
    view.nameCount = names.size();
    buildView(directory, view, names);
  }
  view.status = st;
  view.trusted = settled(st, now);
  return &view;
}

// "NAME." stands for NAME without extension; "." and ".." are not names.
bool endsInLoneDot(std::string_view component) {
  return component.size() >= 2 && component.back() == '.' &&
         component.find('.') == component.size() - 1;
}

}  // namespace

std::string joinHost(const std::string& directory, std::string_view name) {
  std::string result = directory;
  if (result.empty() || result.back() != '/') result += '/';
  result += name;
  return result;
}

std::string hostParentOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return hostPath;
  const std::size_t root = hostRootLength(hostPath);
  return slash < root ? hostPath.substr(0, root) : hostPath.substr(0, std::max(slash, root));
}

const std::vector<ViewEntry>* directoryEntries(const std::string& hostDirectory) {
  const DirectoryView* view = viewOf(hostDirectory);
  return view == nullptr ? nullptr : &view->entries;
}

bool findComponent(const std::string& hostDirectory, std::string_view component, ViewEntry& found,
                   bool* unlisted) {
  if (unlisted != nullptr) *unlisted = false;
  const DirectoryView* view = viewOf(hostDirectory);
  if (view == nullptr) {
    // A directory that may be passed through but not listed: only the host
    // name itself can be matched.
    if (errno != EACCES) return false;
    FileStatus st;
    if (fileOperations().lstat(joinHost(hostDirectory, component).c_str(), st) != 0) {
      if (unlisted != nullptr) *unlisted = true;
      return false;
    }
    found = {std::string(component), upperCase(component)};
    return true;
  }
  const std::string_view dosForm =
      endsInLoneDot(component) ? component.substr(0, component.size() - 1) : component;
  auto hit = view->byDosName.find(upperCase(dosForm));
  if (hit == view->byDosName.end()) {
    hit = view->byHostName.find(std::string(component));
    if (hit == view->byHostName.end()) {
      hit = view->byUpperHostName.find(upperCase(component));
      if (hit == view->byUpperHostName.end()) return false;
    }
  }
  found = view->entries[hit->second];
  return true;
}

void forgetDirectory(const std::string& hostDirectory) {
  views().erase(hostDirectory);
}

std::uint64_t listingsBuilt(const std::string& hostDirectory) {
  const auto found = buildCounts().find(hostDirectory);
  return found == buildCounts().end() ? 0 : found->second;
}

// ---------------------------------------------------------------- path resolution

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string> splitComponents(std::string_view path, bool hostOnly) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/' || (!hostOnly && c == '\\')) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The DOS name of the host entry `name` in `directory`.
bool dosNameOfHostEntry(const std::string& directory, const std::string& name, std::string& dos) {
  const DirectoryView* view = viewOf(directory);
  if (view == nullptr) {
    if (errno != EACCES) return false;
    FileStatus st;
    if (fileOperations().lstat(joinHost(directory, name).c_str(), st) != 0) return false;
    dos = upperCase(name);
    return true;
  }
  const auto hit = view->byHostName.find(name);
  if (hit == view->byHostName.end()) return false;
  dos = view->entries[hit->second].dos;
  return true;
}

}  // namespace

std::string hostCurrentDirectory() {
  std::string path;
  if (fileOperations().currentDirectory(path) == 0 && hostRootLength(path) > 0) return path;
  std::string root;
  hostRootOfDrive(kFirstDrive, root);
  return root;
}

std::string ResolvedPath::hostPath() const {
  std::string result = root;
  for (const PathPart& part : parts) result = joinHost(result, part.host);
  return result;
}

std::string ResolvedPath::hostDirectory() const {
  std::string result = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) result = joinHost(result, parts[i].host);
  return result;
}

std::string ResolvedPath::dosPath() const {
  std::string result = std::string(1, drive) + ":";
  for (const PathPart& part : parts) result += "\\" + part.dos;
  if (parts.empty() || trailingSeparator) result += "\\";
  return result;
}

int resolvePath(std::string_view dosName, ResolvedPath& resolved) {
  resolved = ResolvedPath{};
  std::string_view rest = dosName;
  bool driveGiven = false;
  const std::string current = hostCurrentDirectory();
  const std::size_t currentRoot = hostRootLength(current);
  resolved.drive = driveOfHostRoot(current.substr(0, currentRoot));
  resolved.root = current.substr(0, currentRoot);
  if (rest.size() >= 2 && rest[1] == ':') {
    const char drive = upperCase(rest.substr(0, 1))[0];
    if (drive != resolved.drive) {
      if (!hostRootOfDrive(drive, resolved.root)) return kInvalidDrive;
      resolved.drive = drive;
    }
    rest.remove_prefix(2);
    driveGiven = true;
  }
  struct Item {
    std::string text;
    bool fromHost;  // a component of the host's current directory
  };
  std::vector<Item> items;
  if ((rest.empty() || !isSeparator(rest[0])) && resolved.root == current.substr(0, currentRoot)) {
    for (auto& part : splitComponents(current.substr(currentRoot), true)) {
      items.push_back({part, true});
    }
  }
  for (auto& part : splitComponents(rest, false)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!items.empty()) items.pop_back();
      continue;
    }
    items.push_back({part, false});
  }
  resolved.trailingSeparator =
      (!rest.empty() && isSeparator(rest.back())) || (driveGiven && rest.empty());

  std::string directory = resolved.root;
  bool existing = true;
  for (const Item& item : items) {
    PathPart part;
    ViewEntry entry;
    bool unlisted = false;
    if (existing && item.fromHost && dosNameOfHostEntry(directory, item.text, part.dos)) {
      part.host = item.text;
      part.exists = true;
    } else if (existing && !item.fromHost && !hasWildcards(item.text) &&
               findComponent(directory, item.text, entry, &unlisted)) {
      part.host = entry.host;
      part.dos = entry.dos;
      // "A." asked for A without extension; the expansion keeps the dot.
      if (endsInLoneDot(item.text) && part.dos.find('.') == std::string::npos) part.dos += '.';
      part.exists = true;
    } else {
      if (existing) resolved.unlisted = unlisted;
      existing = false;
      part.host = item.text;  // a new entry gets the name as written
      part.dos = upperCase(item.text);
    }
    if (part.exists) ++resolved.existing;
    directory = joinHost(directory, part.host);
    resolved.parts.push_back(std::move(part));
  }
  return kSuccess;
}

}  // namespace internal

// ---------------------------------------------------------------- public path services

int fullPath(std::string_view name, std::string& result) {
  internal::ResolvedPath resolved;
  if (const int status = internal::resolvePath(name, resolved); status != kSuccess) return status;
  result = resolved.dosPath();
  return kSuccess;
}

std::string currentDirectory() {
  internal::ResolvedPath resolved;
  internal::resolvePath(".", resolved);  // on the current drive, whichever it is
  resolved.trailingSeparator = true;
  return resolved.dosPath();
}

int hostPath(std::string_view dosName, std::string& result) {
  internal::ResolvedPath resolved;
  if (const int status = internal::resolvePath(dosName, resolved); status != kSuccess) {
    return status;
  }
  result = resolved.hostPath();
  return kSuccess;
}

int hostName(std::string_view dosName, std::string& result) {
  result.clear();
  internal::ResolvedPath resolved;
  if (const int status = internal::resolvePath(dosName, resolved); status != kSuccess) {
    return status;
  }
  if (resolved.parts.empty()) return kFileNotFound;  // the root has no name
  if (!resolved.complete()) return resolved.parentExists() ? kFileNotFound : kPathNotFound;
  result = resolved.parts.back().host;
  return kSuccess;
}

std::string dosPathOfHost(std::string_view host) {
  std::vector<std::string> components;
  std::string root(host.substr(0, internal::hostRootLength(host)));
  if (root.empty()) {
    const std::string current = internal::hostCurrentDirectory();
    const std::size_t currentRoot = internal::hostRootLength(current);
    root = current.substr(0, currentRoot);
    components = internal::splitComponents(current.substr(currentRoot), true);
  }
  for (auto& part : internal::splitComponents(host.substr(internal::hostRootLength(host)), true)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(part);
  }
  std::string result = std::string(1, internal::driveOfHostRoot(root)) + ":";
  std::string directory = root;
  bool existing = true;
  for (const std::string& part : components) {
    std::string dos;
    if (existing && !hasWildcards(part) && internal::dosNameOfHostEntry(directory, part, dos)) {
      // "out." keeps its dot, as in the expansion of a DOS name.
      if (internal::endsInLoneDot(part) && dos.find('.') == std::string::npos) dos += '.';
    } else {
      existing = false;
      dos = upperCase(part);
    }
    result += "\\" + dos;
    directory = internal::joinHost(directory, part);
  }
  if (components.empty() || (host.size() > root.size() && host.back() == '/')) result += "\\";
  return result;
}

}  // namespace dos
