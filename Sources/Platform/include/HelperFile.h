#pragma once
// Small whole-file helpers of the host.

#include <string>
#include <string_view>

namespace Helper::File {

enum class WriteFileMode { Append = 0, Replace = 1 };

// Replace: the text becomes the file's whole content. Append: added at the end.
bool write_file(const std::string& path, std::string_view text, WriteFileMode mode);
// The file's whole content; false when it is missing or unreadable.
bool read_file(const std::string& path, std::string& content);

} // namespace Helper::File
