#pragma once
// Files for tests and the fuzz entry: a temporary directory, whole-file
// reads and writes, permission bits and entry counts. Needs no GoogleTest.

#include <boost/filesystem/operations.hpp>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace TestSupport {

class TempDir {
public:
    explicit TempDir(const boost::filesystem::path& parent = boost::filesystem::temp_directory_path())
        : path(parent / boost::filesystem::unique_path("ebo-test-%%%%%%%%"))
    {
        boost::filesystem::create_directories(path);
    }
    ~TempDir()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const boost::filesystem::path& Path() const { return path; }
    boost::filesystem::path operator/(const std::string& name) const { return path / name; }

    const boost::filesystem::path path;
};

inline void WriteFile(const boost::filesystem::path& path, std::string_view content)
{
    boost::filesystem::create_directories(path.parent_path());
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits of the entry (links followed); 0 when it is missing.
inline unsigned Permissions(const boost::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Number of entries below the directory, at any depth.
inline std::size_t CountEntries(const boost::filesystem::path& directory)
{
    if (!boost::filesystem::exists(directory))
        return 0;
    std::size_t count = 0;
    for (boost::filesystem::recursive_directory_iterator it(directory), end; it != end; ++it)
        ++count;
    return count;
}

} // namespace TestSupport
