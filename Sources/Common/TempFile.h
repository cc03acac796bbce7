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

#include "FolderEntries.h"
#include "PathText.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Lurn {

class TempFile {
public:
    // The shell pattern of the temporary names, for archivers that must
    // leave out what an interrupted replacement left behind.
    static constexpr const char* namePattern =
        "*.tmp.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]";
    // The mark that a write into a configuration directory may have been
    // interrupted: an empty file in the directory's root, made before the
    // first write after a load and removed by the start's sweep once that
    // has run. The name is a temporary one, so that no archive and no copy
    // takes it along; MakeName never gives it for a project file, as the
    // only file written in the root is the project settings' and no
    // project file's name starts with a dot.
    static constexpr const char* writesMark = ".writes.tmp.00000000";

    // True when the file name is one that MakeName gives.
    [[nodiscard]] static bool IsTempName(const boost::filesystem::path& fileName)
    {
        return IsTempName(fileName.filename().c_str());
    }
    [[nodiscard]] static bool IsTempName(const char* fileName)
    {
        // Only a name that ends in ".tmp." and eight characters can match;
        // the pattern is matched for those alone.
        constexpr std::size_t suffixSize = 13;
        const std::size_t size = std::strlen(fileName);
        return size >= suffixSize && std::memcmp(fileName + size - suffixSize, ".tmp.", 5) == 0 &&
               ::fnmatch(namePattern, fileName, 0) == 0;
    }

    // True when the file name is one that MakeName gives for the target.
    [[nodiscard]] static bool IsTempNameOf(const boost::filesystem::path& fileName,
                                           const boost::filesystem::path& target)
    {
        const std::string stem = target.filename().stem().string() + ".tmp.";
        const std::string name = fileName.filename().string();
        return name.size() == stem.size() + 8 && name.compare(0, stem.size(), stem) == 0 && IsTempName(name);
    }

    // The target with its extension replaced by ".tmp." and random hex
    // digits, in the same folder. Only the file name goes through the
    // generator: a '%' in a folder name stays.
    static boost::filesystem::path MakeName(const boost::filesystem::path& target)
    {
        std::string name = WithoutExtension(target.filename().string());
        name += ".tmp.";
        std::uint32_t digits = RandomDigits();
        for (int i = 0; i < 8; ++i, digits >>= 4)
            name += "0123456789abcdef"[digits & 15];
        return target.parent_path() / name;
    }

    // Creates the file with exactly the given permissions; Created() tells
    // whether that worked.
    TempFile(boost::filesystem::path target, mode_t mode) : TempFile(AT_FDCWD, std::move(target), mode) {}

    // The same with `folder` an open descriptor of the target's folder, which
    // must stay open while this object lives: the file is created, renamed
    // and removed by its name relative to it, so that the path is not looked
    // up again for each step. AT_FDCWD takes the paths as they are.
    TempFile(int folderFd, boost::filesystem::path target, mode_t mode) : target(std::move(target)), folder(folderFd)
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            boost::filesystem::path candidate = MakeName(this->target);
            fd = ::openat(folder, NameAt(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
        (void)CloseFd(); // nothing is written any more; a failed close loses nothing
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] bool Created() const { return !path.empty(); }
    const boost::filesystem::path& Path() const { return path; }
    // The descriptor while the file is open, else -1.
    int Fd() const { return fd; }
    // Closes the file, once written whole, before Commit; false when the
    // close failed (what was written may be lost).
    [[nodiscard]] bool Close() { return CloseFd(); }

    // Writes the whole text; false on an error.
    [[nodiscard]] bool Write(std::string_view text)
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
    [[nodiscard]] bool Commit(boost::system::error_code& ec)
    {
        ec.clear();
        if (path.empty()) {
            ec = boost::system::errc::make_error_code(boost::system::errc::bad_file_descriptor);
            return false;
        }
        if (!CloseFd() || ::renameat(folder, NameAt(path).c_str(), folder, NameAt(target).c_str()) != 0)
            ec = boost::system::error_code(errno, boost::system::system_category());
        if (ec) {
            Discard();
            return false;
        }
        committed = true;
        return true;
    }

private:
    // 32 random bits: each thread's generator is seeded once from the
    // system's random source, so that a name costs no system call. A name
    // taken already only costs another attempt (the file is created
    // exclusively).
    static std::uint32_t RandomDigits()
    {
        thread_local std::uint64_t state = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
        // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }

    void Discard()
    {
        (void)CloseFd(); // the file is removed next
        (void)::unlinkat(folder, NameAt(path).c_str(), 0);
        path.clear();
    }

    // The name by which the system calls reach the file.
    boost::filesystem::path NameAt(const boost::filesystem::path& file) const
    {
        return folder == AT_FDCWD ? file : file.filename();
    }

    [[nodiscard]] bool CloseFd()
    {
        const int old = std::exchange(fd, -1);
        return old < 0 || ::close(old) == 0;
    }

    boost::filesystem::path target;
    boost::filesystem::path path;
    int folder; // not owned
    int fd = -1;
    bool committed = false;
};

namespace Detail {

// Removes the temporary files in an open folder and below it, but for the
// mark of writes in the root (TempFile::writesMark). Entries are
// read with the type the listing gives, so that only an entry of a file
// system that gives none is looked up; folders are opened relative to their
// parent without following links. Each depth reads its folders into one
// buffer of its own, reused from folder to folder.
class LeftoverWalk {
public:
    LeftoverWalk(const boost::filesystem::path& root, std::vector<boost::filesystem::path>& removed)
        : root(root), removed(removed)
    {
    }

    // Walks the folder `fd` at the depth (the root's is 0); takes the
    // descriptor over and closes it.
    void Folder(int fd, std::size_t depth)
    {
        if (buffers.size() <= depth)
            buffers.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
        FolderEntries entries(fd, buffers[depth].get(), blockSize);
        int error = 0;
        while (const dirent64* entry = entries.Next(error)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == ".." || (depth == 0 && name == TempFile::writesMark))
                continue;
            unsigned char type = entry->d_type;
            struct stat info {};
            if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_DIR) {
                const int inner = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0) {
                    way.push_back(entry->d_name);
                    Folder(inner, depth + 1);
                    way.pop_back();
                }
            } else if (type == DT_REG && TempFile::IsTempName(entry->d_name) &&
                       ::unlinkat(fd, entry->d_name, 0) == 0) {
                removed.push_back(PathOf(entry->d_name));
            }
        }
        ::close(fd);
    }

private:
    static constexpr std::size_t blockSize = 32 * 1024;

    // The entry's path: the root and the folders on the way joined as
    // paths are.
    boost::filesystem::path PathOf(const char* name) const
    {
        boost::filesystem::path path = root;
        for (const char* folder : way)
            path /= folder;
        return path /= name;
    }

    const boost::filesystem::path& root;
    std::vector<boost::filesystem::path>& removed;
    std::vector<std::unique_ptr<char[]>> buffers;
    // The names of the folders from the root down to the one being read;
    // each lies in the buffer of the depth above, which keeps it while
    // the folders below are read.
    std::vector<const char*> way;
};

} // namespace Detail

// Removes the temporary files that interrupted replacements (a kill, a power
// cut) left in the directory and below it, or with `target` only those of
// that target beside it; gives the files removed. The mark of writes in the
// directory stays, for the caller to remove once the sweep is done. Links
// are neither followed nor removed; errors leave a file where it is.
inline std::vector<boost::filesystem::path> RemoveLeftovers(const boost::filesystem::path& directory)
{
    std::vector<boost::filesystem::path> removed;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        Detail::LeftoverWalk(directory, removed).Folder(fd, 0);
    return removed;
}

inline std::vector<boost::filesystem::path> RemoveLeftoversOf(const boost::filesystem::path& target)
{
    namespace fs = boost::filesystem;
    std::vector<fs::path> removed;
    boost::system::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        boost::system::error_code statusError;
        if (TempFile::IsTempNameOf(it->path(), target) && fs::is_regular_file(it->symlink_status(statusError)) &&
            fs::remove(it->path(), statusError))
            removed.push_back(it->path());
    }
    return removed;
}

// Replaces the file's whole content through a temporary file and a rename;
// the file then has the permissions given. False when it was not replaced.
[[nodiscard]] inline bool ReplaceFileContent(const boost::filesystem::path& file, std::string_view text, mode_t mode)
{
    TempFile temporary(file, mode);
    boost::system::error_code ec;
    return temporary.Created() && temporary.Write(text) && temporary.Commit(ec);
}

} // namespace Lurn
