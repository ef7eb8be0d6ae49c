// Every message of rasdjpeg, its usage text first, in one list. Each line
// the program writes begins with programPrefix; libjpeg's own messages are
// shaped by codec/jpeg_files.h.
#pragma once

#include <string_view>

namespace msg {
inline constexpr std::string_view programPrefix = "DJPEG: ";
inline constexpr std::string_view usage[] = {
    "Usage: DJPEG -t [-gr] [-scale M/8] [-outfile out.TGA]",
    "             [-identity size time [dev:inode]] name.JPG",
    "       DJPEG -check [-gr] [-stamp S.TGS width height C|G] -identity ... name.JPG",
    "       DJPEG -check -mark digest sheet.JPG",
    "Decodes the JPEG file into the Targa image name.TGA beside it (-gr: in grey).",
    "  -scale     decode at M/8 of the size, M from 1 to 16 (scaled in the DCT)",
    "  -outfile   the Targa image to write instead",
    "  -identity  refuse the JPEG file unless it has this size in bytes and this",
    "             time of last change (seconds since 1970) and is that file",
    "  -check     test only that identity: decode nothing, write nothing;",
    "             with -stamp, delete that stamp unless it is whole, of that",
    "             size and colour (C) or grey (G)",
    "  -mark      with -check: delete the JPEG file unless it is the index",
    "             image of the plan of that digest",
};
inline constexpr std::string_view cannotOpen = "cannot open ";  // + photograph + cause
inline constexpr std::string_view isFolder = " (a folder)";
inline constexpr std::string_view cannotCreate = "cannot create ";
inline constexpr std::string_view cannotWrite = "cannot write ";
inline constexpr std::string_view cannotDelete = "cannot delete ";
// After a stamp's name: -check deleted it.
inline constexpr std::string_view notPlannedStamp =
    " is not a whole stamp of the planned size; it is made again";
// After a sheet's name: -check -mark deleted it.
inline constexpr std::string_view notThisPlansSheet =
    " is not an index image of this plan; it is made again";
inline constexpr std::string_view changed = " has changed since it was planned; run RASPLAN again";
inline constexpr std::string_view gone = " no longer exists; run RASPLAN again";
inline constexpr std::string_view otherFile =
    " is not the file that was planned; run RASPLAN again";
inline constexpr std::string_view unreadable = " cannot be read (permission denied)";
}  // namespace msg
