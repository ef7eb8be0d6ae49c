// Every message of raslabel but its usage text, in one list. Each text carries
// its own separator after "Error": ": " for a condition, a blank for a failed
// operation. Command errors have no separator of their own.
#pragma once

#include <string_view>

namespace msg {
inline constexpr std::string_view fileMissing = ": file \"";  // + name + missingEnd
inline constexpr std::string_view scriptMissing = ": scriptfile \"";
inline constexpr std::string_view missingEnd = "\" does not exist";
inline constexpr std::string_view openingFile = " opening file ";  // + name
inline constexpr std::string_view readingHeader = " reading targa header";
inline constexpr std::string_view notType2or3 = ": file is no uncompressed type 2/3 targa image";
inline constexpr std::string_view badDepth =
    ": file is not greyscale (8 bit) or true color (24 bit)";
inline constexpr std::string_view notTopDown = ": file has no top-down raster";
inline constexpr std::string_view openingScript = " opening scriptfile ";  // + name
inline constexpr std::string_view readingScript = " reading from scriptfile";
inline constexpr std::string_view seeking = " seeking in file";
inline constexpr std::string_view writing = " writing to file";
inline constexpr std::string_view closingFile = " closing file";
inline constexpr std::string_view closingScript = " closing scriptfile";

inline constexpr std::string_view illegalX = "illegal x coordinate";
inline constexpr std::string_view illegalY = "illegal y coordinate";
inline constexpr std::string_view illegalDirection = "illegal direction";
inline constexpr std::string_view rightMargin = "text exceeds right margin";
inline constexpr std::string_view bottomMargin = "text exceeds bottom margin";
}  // namespace msg
