#pragma once
// A file written beside its target and renamed over it once complete, so
// that a crash leaves the old or the new content, never a torn file.
//
// The file gets a random name in the target's folder ("name.tmp." and eight
// hex digits in place of the extension) and is created exclusively and
// without following links, so that nothing planted under that name is
// written through. It is removed unless the rename succeeds.
//
// Header only: the platform stand-in shares it with the plug-in.

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <fcntl.h>
#include <fnmatch.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Lurn {

class TempFile {
public:
    // The shell pattern of the temporary names, for archivers that must
    // leave out what an interrupted replacement left behind.
    static constexpr const char* namePattern =
        "*.tmp.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]";
    // True when the file name is one that MakeName gives.
    static bool IsTempName(const boost::filesystem::path& fileName)
    {
        return ::fnmatch(namePattern, fileName.filename().c_str(), 0) == 0;
    }

    // The target with its extension replaced by ".tmp." and random hex
    // digits, in the same folder. Only the file name goes through the
    // generator: a '%' in a folder name stays.
    static boost::filesystem::path MakeName(const boost::filesystem::path& target)
    {
        boost::filesystem::path name = target.filename();
        name.replace_extension(".tmp.%%%%%%%%");
        return target.parent_path() / boost::filesystem::unique_path(name);
    }

    // Creates the file with exactly the given permissions; Created() tells
    // whether that worked.
    TempFile(boost::filesystem::path target, mode_t mode) : target(std::move(target))
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            boost::filesystem::path candidate = MakeName(this->target);
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                ::fchmod(fd, mode); // the umask must not narrow the permissions
                path = std::move(candidate);
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    ~TempFile()
    {
        if (!committed && !path.empty())
            Discard();
        CloseFd();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Created() const { return !path.empty(); }
    const boost::filesystem::path& Path() const { return path; }
    // The descriptor while this object owns it, else -1.
    int Fd() const { return fd; }
    // Hands the descriptor to the caller, who closes it before Commit.
    int TakeFd() { return std::exchange(fd, -1); }

    // Writes the whole text; false on an error.
    bool Write(std::string_view text)
    {
        while (!text.empty()) {
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Closes the file and renames it over the target. On failure the
    // temporary file is removed and ec tells why.
    bool Commit(boost::system::error_code& ec)
    {
        ec.clear();
        if (path.empty()) {
            ec = boost::system::errc::make_error_code(boost::system::errc::bad_file_descriptor);
            return false;
        }
        if (!CloseFd())
            ec = boost::system::error_code(errno, boost::system::system_category());
        else
            boost::filesystem::rename(path, target, ec);
        if (ec) {
            Discard();
            return false;
        }
        committed = true;
        return true;
    }

private:
    void Discard()
    {
        CloseFd();
        boost::system::error_code ignored;
        boost::filesystem::remove(path, ignored);
        path.clear();
    }

    bool CloseFd()
    {
        const int old = std::exchange(fd, -1);
        return old < 0 || ::close(old) == 0;
    }

    boost::filesystem::path target;
    boost::filesystem::path path;
    int fd = -1;
    bool committed = false;
};

// Replaces the file's whole content through a temporary file and a rename;
// the file then has the permissions given. False when it was not replaced.
inline bool ReplaceFileContent(const boost::filesystem::path& file, std::string_view text, mode_t mode)
{
    TempFile temporary(file, mode);
    boost::system::error_code ec;
    return temporary.Created() && temporary.Write(text) && temporary.Commit(ec);
}

} // namespace Lurn
