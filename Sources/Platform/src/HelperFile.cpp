#include "HelperFile.h"

#include <fstream>
#include <sstream>

namespace Helper::File {

bool write_file(const std::string& path, std::string_view text, WriteFileMode mode)
{
    std::ofstream out(path, mode == WriteFileMode::Append ? std::ios::binary | std::ios::app
                                                           : std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

bool read_file(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    content = buffer.str();
    return true;
}

} // namespace Helper::File
