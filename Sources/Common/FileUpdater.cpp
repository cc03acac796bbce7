#include "FileUpdater.h"

#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Lurn {

fs::path FileUpdater::MakeTempName(const fs::path& path)
{
    return TempFile::MakeName(path);
}

FileUpdater::FileUpdater(const fs::path& p) : path(p), input(p.string(), std::ios::binary), output(nullptr)
{
    mode_t mode = 0644;
    struct stat original {};
    const bool exists = ::stat(path.c_str(), &original) == 0;
    if (exists)
        mode = original.st_mode & 07777;
    temporary.emplace(path, mode);
    if (!temporary->Created()) {
        output.setstate(std::ios::failbit);
        return;
    }
    // The replacement keeps the original's owner where the process may
    // give it (as root); otherwise the file takes the process's own.
    if (exists && (original.st_uid != ::geteuid() || original.st_gid != ::getegid()))
        (void)::fchown(temporary->Fd(), original.st_uid, original.st_gid);
    // The buffer owns the descriptor from here on and closes it in Finish.
    outputBuffer =
        std::make_unique<__gnu_cxx::stdio_filebuf<char>>(temporary->TakeFd(), std::ios::out | std::ios::binary);
    output.rdbuf(outputBuffer.get());
}

bool FileUpdater::Finish()
{
    input.close(); // a failed close sets the failbit
    output.flush();
    if (outputBuffer && !outputBuffer->close())
        output.setstate(std::ios::failbit);
    if (input.fail() || input.bad())
        return false;
    if (output.fail() || output.bad() || !temporary || !temporary->Created())
        return false;
    const fs::path temporaryPath = temporary->Path();
    boost::system::error_code ec;
    if (!temporary->Commit(ec))
        throw fs::filesystem_error("rename", temporaryPath, path, ec);
    return true;
}

FileUpdater::~FileUpdater()
{
    input.close();
    if (outputBuffer)
        outputBuffer->close();
}

} // namespace Lurn
