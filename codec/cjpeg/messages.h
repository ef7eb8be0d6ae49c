// Every message of rascjpeg, its usage text first, in one list. Each line
// the program writes begins with programPrefix; libjpeg's own messages are
// shaped by codec/jpeg_files.h.
#pragma once

#include <string_view>

namespace msg {
inline constexpr std::string_view programPrefix = "CJPEG: ";
inline constexpr std::string_view usage[] = {
    "Usage: CJPEG [-q N] [-o] [-sm N] [-gr] [-dpi N] [-mark DIGEST] name.TGA",
    "Compresses the Targa image into the JPEG file name.JPG beside it.",
    "  -q N   quality 0 to 100 (75)   -o  optimised Huffman tables",
    "  -sm N  smoothing 0 to 100 (0)  -gr a grey JPEG file",
    "  -dpi N the resolution the JPEG file gives, dots per inch (none)",
    "  -mark DIGEST  mark it as the index image of the plan of that digest",
    "                (1 to 16 hexadecimal digits, as INDEX.BAT passes it)",
};
inline constexpr std::string_view cannotOpen = "cannot open ";
inline constexpr std::string_view cannotCreate = "cannot create ";
inline constexpr std::string_view cannotWrite = "cannot write ";
inline constexpr std::string_view noHeader = ": cannot read the Targa header";
inline constexpr std::string_view notType2or3 = ": not an uncompressed type 2/3 Targa image";
inline constexpr std::string_view badDepth = ": not greyscale (8 bit) or true colour (24 bit)";
inline constexpr std::string_view notTopDown = ": no top-down raster";
inline constexpr std::string_view tooShort = ": the image data ends early";
}  // namespace msg
