#include "FileUpdater.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Lurn {

fs::path FileUpdater::MakeTempName(const fs::path& path)
{
    fs::path name = path.filename();
    name.replace_extension(".tmp.%%%%%%%%");
    // Only the file name goes through the generator: a '%' in a folder name stays.
    return path.parent_path() / fs::unique_path(name);
}

FileUpdater::FileUpdater(const fs::path& p) : path(p), input(p.string(), std::ios::binary), output(nullptr)
{
    mode_t mode = 0644;
    struct stat original {};
    if (::stat(path.c_str(), &original) == 0)
        mode = original.st_mode & 07777;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = MakeTempName(path);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        ::fchmod(fd, mode); // the umask must not narrow the original's permissions
        tempPath = candidate;
        outputBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out | std::ios::binary);
        output.rdbuf(outputBuffer.get());
        return;
    }
    output.setstate(std::ios::failbit);
}

bool FileUpdater::Finish()
{
    input.close(); // a failed close sets the failbit
    output.flush();
    if (outputBuffer && !outputBuffer->close())
        output.setstate(std::ios::failbit);
    if (input.fail() || input.bad())
        return false;
    if (output.fail() || output.bad() || tempPath.empty())
        return false;
    finished = true;
    fs::rename(tempPath, path);
    return true;
}

FileUpdater::~FileUpdater()
{
    input.close();
    if (outputBuffer)
        outputBuffer->close();
    if (!finished && !tempPath.empty()) {
        boost::system::error_code ec;
        fs::remove(tempPath, ec);
    }
}

} // namespace Lurn
