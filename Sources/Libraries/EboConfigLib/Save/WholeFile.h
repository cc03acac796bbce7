#pragma once
// Writes a small file whole: the text goes to a temporary file beside it,
// which then replaces the file, so that a reader or a crash sees the old
// content or the new one, never a part.

#include <boost/filesystem/path.hpp>
#include <string_view>

namespace Lurn::Ebo {

// False when the file could not be written; the old content (if any) stays.
bool WriteWholeFile(const boost::filesystem::path& path, std::string_view text);

} // namespace Lurn::Ebo
