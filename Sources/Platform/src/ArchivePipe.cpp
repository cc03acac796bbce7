#include "ArchivePipe.h"

#include "AmoLog.h"
#include "Journal.h"

#include <archive.h>
#include <archive_entry.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

#define ARCHIVE_LOG(level, message) AmoLog((level), (message), __func__, "ArchivePipe.cpp", __LINE__)

namespace Lurn {

namespace {

std::mutex limitsMutex;
ArchivePipe::Limits limits;

// A file descriptor that is closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    void Reset(int other)
    {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
    // Closes and reports whether the close succeeded (a write error can show only here).
    bool Close()
    {
        const int old = std::exchange(fd, -1);
        return old < 0 || ::close(old) == 0;
    }

private:
    int fd;
};

std::string ErrnoText() { return std::strerror(errno); }

// An entry name for a message: control characters shown as '?'.
std::string Printable(std::string_view name)
{
    std::string text(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "'" + text + "'";
}

std::string ArchiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? text : "unknown error";
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The components of a checked entry name; "." and empty components dropped.
using Components = std::vector<std::string>;

// Checks one entry and gives its components, or the reason for refusing it.
std::variant<Components, std::string> CheckEntry(archive_entry* entry)
{
    const char* rawName = archive_entry_pathname(entry);
    if (!rawName)
        return std::string("an entry name cannot be read");
    const std::string_view name(rawName);
    const std::string shown = Printable(name);
    if (name.empty())
        return std::string("an entry has an empty name");
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "entry " + shown + " has control characters in its name";
    if (name.front() == '/')
        return "entry " + shown + " has an absolute name";

    Components parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return "entry " + shown + " leads out of the target directory";
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }

    if (archive_entry_hardlink(entry))
        return "entry " + shown + " is a hard link";
    if (archive_entry_symlink(entry))
        return "entry " + shown + " is a symbolic link";
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        if (parts.empty())
            return "file entry " + shown + " has no name";
        break;
    case AE_IFDIR:
        break;
    case AE_IFLNK:
        return "entry " + shown + " is a symbolic link";
    case AE_IFCHR:
    case AE_IFBLK:
        return "entry " + shown + " is a device file";
    case AE_IFIFO:
        return "entry " + shown + " is a FIFO";
    default:
        return "entry " + shown + " is a special file";
    }
    return parts;
}

// The open folders along the path of the previous entry below the target.
// Entries come folder by folder, so an entry mostly needs no folder opened
// again; the rest of its path is created where missing and opened from the
// deepest folder it shares with the previous entry, never following a link.
class FolderCache {
public:
    explicit FolderCache(int targetFd) : target(targetFd) {}

    // The folder of the first count components; the cache keeps the descriptor.
    std::variant<int, std::string> Open(const Components& parts, std::size_t count)
    {
        std::size_t shared = 0;
        while (shared < names.size() && shared < count && names[shared] == parts[shared])
            ++shared;
        while (names.size() > shared) {
            names.pop_back();
            folders.pop_back();
        }
        for (std::size_t i = shared; i < count; ++i) {
            const int parent = i == 0 ? target : folders.back().Get();
            if (::mkdirat(parent, parts[i].c_str(), 0700) != 0 && errno != EEXIST)
                return "cannot create folder " + Printable(parts[i]) + ": " + ErrnoText();
            const int next = ::openat(parent, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                return "cannot open folder " + Printable(parts[i]) + " (not a plain folder): " + ErrnoText();
            folders.emplace_back(next);
            names.push_back(parts[i]);
        }
        return count == 0 ? target : folders.back().Get();
    }

private:
    int target;
    std::deque<Fd> folders; // folders[i] is the folder of names[0..i]
    Components names;
};

// One pass over the archive. Without a target (targetFd < 0) it only checks
// the entries and reads their data; with one it writes them as well.
std::optional<std::string> ReadEntries(const std::string& archivePath, int targetFd, const ArchivePipe::Limits& limit)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), &archive_read_free);
    archive* a = reader.get();
    if (!a)
        return std::string("out of memory");
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_tar(a);
    archive_read_support_filter_gzip(a);
    if (archive_read_open_filename(a, archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return "cannot be read as a zip, tar.gz or tar archive: " + ArchiveError(a);

    std::vector<char> buffer(64 * 1024);
    std::optional<FolderCache> folders;
    if (targetFd >= 0)
        folders.emplace(targetFd);
    std::uint64_t files = 0;
    std::uint64_t folderEntries = 0;
    std::uint64_t totalBytes = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int rc = archive_read_next_header(a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN)
            return "corrupt or truncated archive: " + ArchiveError(a);
        auto checked = CheckEntry(entry);
        if (auto* reason = std::get_if<std::string>(&checked))
            return *reason;
        const auto& parts = std::get<Components>(checked);
        const std::string shown = Printable(archive_entry_pathname(entry));

        if (archive_entry_filetype(entry) == AE_IFDIR) {
            // Folders have a limit of their own: the file limit leaves them
            // out, and an archive of folder entries alone would be unbounded.
            if (++folderEntries > limit.maxFolders)
                return "more than " + std::to_string(limit.maxFolders) + " folders";
            if (folders) {
                auto folder = folders->Open(parts, parts.size());
                if (auto* error = std::get_if<std::string>(&folder))
                    return *error;
            }
            continue;
        }
        if (++files > limit.maxFiles)
            return "more than " + std::to_string(limit.maxFiles) + " files";

        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limit.maxTotalBytes - totalBytes)
            return "more than " + std::to_string(limit.maxTotalBytes) + " bytes uncompressed";

        Fd file;
        if (folders) {
            auto folder = folders->Open(parts, parts.size() - 1);
            if (auto* error = std::get_if<std::string>(&folder))
                return *error;
            const int parent = std::get<int>(folder);
            // Always a new file: what is there is replaced, so that neither a
            // link nor a second name of an existing file is written through.
            const char* leaf = parts.back().c_str();
            // Owner-only: a project holds password and PIN hashes.
            const mode_t mode = (archive_entry_perm(entry) & 0100) ? 0700 : 0600;
            const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            file.Reset(::openat(parent, leaf, flags, mode));
            if (file.Get() < 0 && errno == EEXIST) {
                if (::unlinkat(parent, leaf, 0) != 0 && errno != ENOENT)
                    return "cannot replace " + shown + ": " + ErrnoText();
                file.Reset(::openat(parent, leaf, flags, mode));
            }
            if (file.Get() < 0)
                return "cannot create " + shown + ": " + ErrnoText();
        }
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                return "corrupt or truncated archive at " + shown + ": " + ArchiveError(a);
            const auto size = static_cast<std::uint64_t>(n);
            if (size > limit.maxTotalBytes - totalBytes)
                return "more than " + std::to_string(limit.maxTotalBytes) + " bytes uncompressed";
            totalBytes += size;
            if (file.Get() >= 0 && !WriteAll(file.Get(), buffer.data(), static_cast<std::size_t>(n)))
                return "cannot write " + shown + ": " + ErrnoText();
        }
        if (!file.Close())
            return "cannot write " + shown + ": " + ErrnoText();
    }
    return std::nullopt;
}

// Checks the whole archive first, then writes it: a refused archive writes
// nothing. On failure, the reason (naming the entry, not the target) goes
// into error.
bool ExtractFile(const std::string& archivePath, const std::string& target, const std::string& what,
                 std::string& error)
{
    const auto limit = ArchivePipe::GetLimits();
    if (auto reason = ReadEntries(archivePath, -1, limit)) {
        ARCHIVE_LOG(3, "Refusing " + what + ": " + *reason);
        error = *reason;
        return false;
    }
    boost::system::error_code ec;
    boost::filesystem::create_directories(target, ec);
    Fd targetFd(ec ? -1 : ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (targetFd.Get() < 0) {
        ARCHIVE_LOG(3, "Cannot open the target directory '" + target + "' for " + what);
        error = "the target directory cannot be opened";
        return false;
    }
    if (auto reason = ReadEntries(archivePath, targetFd.Get(), limit)) {
        ARCHIVE_LOG(3, "Failed to extract " + what + " into '" + target + "': " + *reason);
        error = *reason;
        return false;
    }
    return true;
}

std::string TrimTrailingSlashes(std::string text)
{
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

ArchivePipe::Limits ArchivePipe::GetLimits()
{
    std::lock_guard lock(limitsMutex);
    return limits;
}

void ArchivePipe::SetLimits(const Limits& newLimits)
{
    std::lock_guard lock(limitsMutex);
    limits = newLimits;
}

ArchivePipe::ArchivePipe(std::string targetDirectory)
    : target(std::move(targetDirectory)), spoolPath(SpoolPathFor(target))
{
    StandIn::Record("ArchivePipe::ArchivePipe", target);
}

ArchivePipe::~ArchivePipe()
{
    StandIn::Record("ArchivePipe::~ArchivePipe", target);
    if (spoolFd >= 0)
        ::close(spoolFd);
    if (spoolCreated)
        ::unlink(spoolPath.c_str());
}

bool ArchivePipe::Write(const unsigned char* data, unsigned length)
{
    StandIn::Record("ArchivePipe::Write", std::to_string(length));
    if (spoolFailed)
        return false;
    if (length == 0)
        return true;
    if (!data) {
        ARCHIVE_LOG(3, "No data given for the archive streamed to '" + target + "'");
        return false;
    }
    if (spoolFd < 0) {
        // A new stream: start a fresh spool, never writing through a planted link.
        if (::unlink(spoolPath.c_str()) != 0 && errno != ENOENT) {
            ARCHIVE_LOG(3, "Cannot replace the archive spool '" + spoolPath + "': " + ErrnoText());
            error = "the archive spool cannot be replaced: " + ErrnoText();
            spoolFailed = true;
            return false;
        }
        spoolFd = ::open(spoolPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (spoolFd < 0) {
            ARCHIVE_LOG(3, "Cannot create the archive spool '" + spoolPath + "': " + ErrnoText());
            error = "the archive spool cannot be created: " + ErrnoText();
            spoolFailed = true;
            return false;
        }
        spoolCreated = true;
        spooledBytes = 0;
    }
    const auto limit = GetLimits();
    if (length > limit.maxArchiveBytes - std::min(spooledBytes, limit.maxArchiveBytes)) {
        error = "more than " + std::to_string(limit.maxArchiveBytes) + " bytes";
        ARCHIVE_LOG(3, "Refusing the archive streamed to '" + target + "': " + error);
        spoolFailed = true;
        return false;
    }
    if (!WriteAll(spoolFd, reinterpret_cast<const char*>(data), length)) {
        ARCHIVE_LOG(3, "Cannot write the archive spool '" + spoolPath + "': " + ErrnoText());
        error = "the archive spool cannot be written: " + ErrnoText();
        spoolFailed = true;
        return false;
    }
    spooledBytes += length;
    return true;
}

bool ArchivePipe::Extract(std::string_view archive, bool flag)
{
    StandIn::Record("ArchivePipe::Extract", std::string(archive) + ", " + (flag ? "true" : "false"));
    if (!archive.empty())
        return ExtractFile(std::string(archive), target, "archive '" + std::string(archive) + "'", error);

    const std::string what = "the archive streamed to '" + target + "'";
    if (spoolFailed) {
        ARCHIVE_LOG(3, "Refusing " + what + ": the streamed data is incomplete");
        if (error.empty())
            error = "the streamed data is incomplete";
        return false;
    }
    if (spoolFd >= 0) {
        const bool closed = ::close(spoolFd) == 0;
        spoolFd = -1;
        if (!closed) {
            ARCHIVE_LOG(3, "Cannot write the archive spool '" + spoolPath + "': " + ErrnoText());
            error = "the archive spool cannot be written: " + ErrnoText();
            spoolFailed = true;
            return false;
        }
    }
    if (!spoolCreated || spooledBytes == 0) {
        error = "no data was streamed";
        ARCHIVE_LOG(3, "Refusing " + what + ": " + error);
        return false;
    }
    return ExtractFile(spoolPath, target, what, error);
}

bool ArchivePipe::UnzipArchive(const boost::filesystem::path& archive, const boost::filesystem::path& target)
{
    StandIn::Record("ArchivePipe::UnzipArchive", archive.string() + ", " + target.string());
    std::string error;
    return ExtractFile(archive.string(), target.string(), "archive '" + archive.string() + "'", error);
}

std::string ArchivePipe::SpoolPathFor(const std::string& targetDirectory)
{
    return TrimTrailingSlashes(targetDirectory) + ".spool";
}

} // namespace Lurn
