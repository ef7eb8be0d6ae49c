#include "common/jpeg_process.h"

bool isFrameMarker(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool isHierarchyMarker(std::uint8_t code) {
  return code == 0xDE || code == 0xDF;
}

std::string unsupportedJpegKind(std::uint8_t code, int precision) {
  // The differential frames (C5 to C7, CD to CF) belong to hierarchical files.
  if (isHierarchyMarker(code) || (code & 0x04) != 0) return "a hierarchical JPEG";
  if ((code & 0x03) == 0x03) return "a lossless JPEG";  // C3, CB
  if (precision != 8) return "a " + std::to_string(precision) + "-bit JPEG";
  return {};
}
