#pragma once
// The shell commands that archive a configuration directory (the working
// directory) for exports and the local backup. The archivers walk the
// directory themselves, so that no file name travels through a name list,
// where a line feed in a name would add another file. They store symbolic
// links as links, never what a link points to, and leave out the temporary
// files that an interrupted safe replacement left behind.

#include "TempFile.h"

#include <string>
#include <string_view>

namespace Lurn::ArchiveCommands {

// zip at the fastest level into output ("-" for standard output). Folders
// get entries of their own, as in the tar: an empty folder carries meaning
// (a profile with an empty channel-view folder gets no default views).
inline std::string Zip(std::string_view output)
{
    return "zip -r -q -1 -y " + std::string(output) + " . -x '" + TempFile::namePattern + "'";
}

// tar (which never follows links unless told to) through gzip, both at niceness 1.
inline std::string TarGz()
{
    return std::string("nice -n 1 tar cf - --exclude='") + TempFile::namePattern + "' . | nice -n 1 gzip -c";
}

} // namespace Lurn::ArchiveCommands
