// The JPEG processes the batch run's decoder reads: 8-bit sequential
// (baseline, extended, arithmetic-coded) and progressive frames. Lossless,
// hierarchical and 12-bit JPEG files are told apart from files that are no
// JPEG at all, so that a message can say which they are.
#pragma once

#include <cstdint>
#include <string>

// A start-of-frame marker code (C0 to CF but the tables' C4, C8 and CC), and
// the markers of a hierarchical file (DHP, EXP), which come before its frames.
bool isFrameMarker(std::uint8_t code);
bool isHierarchyMarker(std::uint8_t code);

// What keeps the decoder from a file whose frame or hierarchy marker is
// `code` and whose frame header gives `precision` bits a sample: empty when
// nothing does, else the words for the message ("a lossless JPEG", "a
// hierarchical JPEG", "a 12-bit JPEG").
std::string unsupportedJpegKind(std::uint8_t code, int precision);
