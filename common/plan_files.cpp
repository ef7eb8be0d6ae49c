// The plan's marks and its lock; see plan_files.h.
#include "common/plan_files.h"

#include <cstdint>

#include "common/common.h"
#include "platform/files.h"

namespace {

// indexImageComment writes this text and isIndexImageComment looks for it, so a changed character
// disowns the index images already made.
constexpr std::string_view kCommentPrefix = "rasindex index image, plan ";

// Upper case alone, as planDigest writes it: "1F" passes, "1f" does not.
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The first two lines of a text file; fewer when it has fewer.
void firstTwoLines(std::string_view name, std::string& first, std::string& second) {
  // Cleared first, so a file that cannot be opened gives two empty lines and batchFileOwner calls
  // it other.
  first.clear();
  second.clear();
  dos::TextReader reader;
  if (dos::openTextFile(name, reader) != dos::kSuccess) return;
  int status = dos::kSuccess;
  if (dos::readTextLine(reader, first, 255, status)) dos::readTextLine(reader, second, 255, status);
  dos::closeTextFile(reader);
}

// A short read counts as a failure, which is how a cut file ends the segment walk.
bool readExactly(dos::Handle handle, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  return dos::readFile(handle, bytes, count, done) == dos::kSuccess && done == count;
}

// Walks the segments of a JPEG file up to its scan data; the digest of the
// first comment segment of the suite among them, empty when there is none.
std::string indexCommentDigest(dos::Handle handle) {
  // Holds the two bytes of the file's start, then in turn each marker and each segment length.
  std::uint8_t bytes[4];
  if (!readExactly(handle, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8) return {};
  for (;;) {
    if (!readExactly(handle, bytes, 2) || bytes[0] != 0xFF) return {};
    // FF FF FE ends here with FE in bytes[1]: each fill byte is overwritten by the byte after it.
    while (bytes[1] == 0xFF) {  // fill bytes before a marker
      if (!readExactly(handle, bytes + 1, 1)) return {};
    }
    const std::uint8_t marker = bytes[1];
    if (marker == 0xDA || marker == 0xD9) return {};  // the scan: no more segments
    if (!readExactly(handle, bytes, 2)) return {};
    // Big-endian, and the count includes these two bytes. The suite's comment with a 16-digit
    // digest has 00 2D, which is 45: 2 for the length, 27 for the prefix and 16 for the digest.
    const std::size_t length = std::size_t{bytes[0]} * 256 + bytes[1];
    // Without this a length of 0 or 1 would wrap around in the unsigned length - 2 below.
    if (length < 2) return {};
    if (marker == 0xFE) {
      std::string text(length - 2, '\0');
      if (!readExactly(handle, reinterpret_cast<std::uint8_t*>(text.data()), text.size())) {
        return {};
      }
      // Another program's comment is passed over; reading it has already moved the file to the
      // next marker.
      if (isIndexImageComment(text)) return text.substr(kCommentPrefix.size());
    } else if (dos::seekFile(handle, static_cast<std::int64_t>(length) - 2, dos::Origin::current) !=
               dos::kSuccess) {
      return {};
    }
  }
}

}  // namespace

std::string planDigest(std::string_view text) {
  // An empty text skips the loop and gives this start value itself, CBF29CE484222325.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : text) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3u;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digest(16, '0');
  // Filled from the last digit back, the lowest four bits first, so leading zeros stay and the
  // digest has 16 digits.
  for (std::size_t i = 16; i-- > 0; hash >>= 4) digest[i] = kHex[hash & 15];
  return digest;
}

bool isPlanDigest(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (const char c : text) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

std::string indexImageComment(std::string_view digest) {
  return std::string(kCommentPrefix) + std::string(digest);
}

bool isIndexImageComment(std::string_view text) {
  return text.starts_with(kCommentPrefix) && isPlanDigest(text.substr(kCommentPrefix.size()));
}

PlanFile batchFileOwner(std::string_view name, std::string_view heading) {
  std::uint8_t attributes = 0;
  if (dos::getAttributes(name, attributes) != dos::kSuccess) return PlanFile::missing;
  if ((attributes & dos::kAttrDirectory) != 0) return PlanFile::other;
  std::string first, second;
  firstTwoLines(name, first, second);
  if (first != "@ECHO OFF") return PlanFile::other;
  // The mark must be followed by a digest and nothing more; a trailing blank makes the line fail
  // isPlanDigest.
  if (second.starts_with(kScriptMark) && isPlanDigest(second.substr(kScriptMark.size()))) {
    return PlanFile::plans;
  }
  return second == heading ? PlanFile::earlier : PlanFile::other;
}

PlanFile indexImageOwner(std::string_view name) {
  std::uint8_t attributes = 0;
  if (dos::getAttributes(name, attributes) != dos::kSuccess) return PlanFile::missing;
  // A directory or an unreadable file has no mark either, so it comes out as other.
  return indexImageMark(name).empty() ? PlanFile::other : PlanFile::plans;
}

std::string indexImageMark(std::string_view name) {
  dos::Handle handle = dos::kNoHandle;
  bool regular = false;
  if (dos::openRegularFile(name, handle, regular) != dos::kSuccess || !regular) return {};
  const std::string digest = indexCommentDigest(handle);
  dos::closeFile(handle);
  return digest;
}

bool lockPlan(std::string_view directory, std::string_view doing, dos::PlanLock& lock,
              std::string& refusal, int& status) {
  refusal.clear();
  dos::PlanLockHolder holder;
  status =
      dos::takePlanLock(std::string(directory) + std::string(kPlanLockFile), doing, lock, holder);
  // A failure without a holder leaves refusal empty, which tells the caller to report status
  // instead.
  if (status == dos::kSuccess || !holder.held) return status == dos::kSuccess;
  // A holder that has not written its line yet is told as "?".
  const std::string process =
      "(process " + (holder.process > 0 ? std::to_string(holder.process) : std::string("?")) + ")";
  if (holder.doing == kPlannerHolder) {
    refusal = "RASPLAN is planning in this folder " + process + "; wait for it or stop it";
  } else {
    // The holder's line may still be empty, and then INDEX.BAT is named.
    const std::string batch = holder.doing.empty() ? std::string("INDEX.BAT") : holder.doing;
    refusal = batch + " is already being run " + process + "; wait for it or stop it";
  }
  return false;
}
