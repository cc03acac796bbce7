#include "FileUpdater.h"

#include <boost/filesystem/operations.hpp>
#include <streambuf>
#include <string_view>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// The whole content of the open file; false on a read error.
bool ReadAll(int fd, std::size_t sizeHint, std::string& content)
{
    content.resize(sizeHint + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size())
            content.resize(content.size() * 2);
        const ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    content.resize(filled);
    return true;
}

} // namespace

// Unbuffered: the rewriter hands its whole document over in one piece.
class FileUpdater::Output final : public std::streambuf {
public:
    explicit Output(TempFile& file) : file(file) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return file.Write(std::string_view(&ch, 1)) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        return file.Write(std::string_view(text, static_cast<std::size_t>(n))) ? n : 0;
    }

private:
    TempFile& file;
};

fs::path FileUpdater::MakeTempName(const fs::path& path)
{
    return TempFile::MakeName(path);
}

FileUpdater::FileUpdater(const fs::path& p) : FileUpdater(-1, -1, p) {}

FileUpdater::FileUpdater(int folderFd, const fs::path& p) : FileUpdater(folderFd, -1, p) {}

FileUpdater::FileUpdater(int folderFd, int fileFd, const fs::path& p, const struct stat* fileStatus)
    : path(p), output(nullptr)
{
    // The folder is looked up once; the file, its replacement and the
    // rename are reached relative to it.
    if (path.has_parent_path()) {
        folder = folderFd;
        if (folder < 0) {
            folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ownsFolder = true;
        }
    }
    const int at = path.has_parent_path() ? folder : AT_FDCWD;
    const std::string name = path.has_parent_path() ? path.filename().string() : path.string();
    struct stat original {};
    if (!path.has_parent_path() || folder >= 0) {
        const int fd = fileFd >= 0 ? fileFd : ::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool known = fileStatus && fd == fileFd;
            if (known)
                original = *fileStatus;
            read = (known || ::fstat(fd, &original) == 0) && S_ISREG(original.st_mode) &&
                   ReadAll(fd, static_cast<std::size_t>(original.st_size), content);
            if (fd != fileFd)
                ::close(fd);
        }
    }
    if (!read) {
        content.clear();
        output.setstate(std::ios::failbit);
        return;
    }
    const mode_t mode = original.st_mode & 07777;
    temporary.emplace(at, path, mode);
    if (!temporary->Created()) {
        output.setstate(std::ios::failbit);
        return;
    }
    // The replacement keeps the original's owner where the process may
    // give it (as root); otherwise the file takes the process's own.
    // The process's ids are asked once: it does not change them.
    static const uid_t user = ::geteuid();
    static const gid_t group = ::getegid();
    if (original.st_uid != user || original.st_gid != group)
        (void)::fchown(temporary->Fd(), original.st_uid, original.st_gid);
    outputBuffer = std::make_unique<Output>(*temporary);
    output.rdbuf(outputBuffer.get());
}

std::istream& FileUpdater::Input()
{
    if (!input) {
        input.emplace(content);
        if (!read)
            input->setstate(std::ios::failbit);
    }
    return *input;
}

bool FileUpdater::Finish()
{
    output.flush();
    if (temporary && !temporary->Close())
        output.setstate(std::ios::failbit);
    if (!read || (input && (input->fail() || input->bad())) || !temporary)
        return false;
    if (output.fail() || output.bad() || !temporary->Created())
        return false;
    const fs::path temporaryPath = temporary->Path();
    boost::system::error_code ec;
    if (!temporary->Commit(ec))
        throw fs::filesystem_error("rename", temporaryPath, path, ec);
    return true;
}

FileUpdater::~FileUpdater()
{
    temporary.reset(); // closes and removes an uncommitted file through the folder
    if (ownsFolder && folder >= 0)
        ::close(folder);
}

} // namespace Lurn
