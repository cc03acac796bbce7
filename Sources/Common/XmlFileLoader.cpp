#include "XmlFileLoader.h"

#include "FolderEntries.h"
#include "Log.h"
#include "PathText.h"
#include "ScopeExit.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// A project holds no symbolic links (archives with links are refused), so
// one planted in a configuration directory is not followed: it could lead
// the load outside. Files and folders are opened with O_NOFOLLOW, and a link
// is an entry that is neither a file nor a folder.

// Status of the path itself; a missing path is "not found", other failures raise.
fs::file_status Status(const fs::path& path)
{
    return fs::symlink_status(path);
}

void NotFollowed(const fs::path& path)
{
    Reporter("XmlFileLoader").Log(LogLevel::Warning, "Not following symbolic link " + Quoted(path));
}

// Whether a folder's open failed on a link: O_NOFOLLOW gives ELOOP, and
// ENOTDIR with O_DIRECTORY, where the link itself is looked at.
bool OpenFailedOnLink(int error, int at, const char* name)
{
    if (error == ELOOP)
        return true;
    struct stat info {};
    return error == ENOTDIR && ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The name's last dot starts the extension; "." and ".." have none.
bool HasExtension(const fs::path& path, std::string_view extension)
{
    const std::string_view full(path.native());
    const auto slash = full.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? full : full.substr(slash + 1);
    if (name == "." || name == "..")
        return false;
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(dot) == extension;
}

// Where the part of `path` below `folder` starts (both as their texts; the
// folder with or without a closing separator); 0 when it is not below, or
// when that part would start with a separator and so name an absolute path.
std::size_t BelowOffset(std::string_view folder, std::string_view path)
{
    if (folder.empty() || path.size() <= folder.size() || path.substr(0, folder.size()) != folder)
        return 0;
    std::size_t offset = folder.size();
    if (folder.back() != '/') {
        if (path[offset] != '/')
            return 0;
        ++offset;
    }
    return offset < path.size() && path[offset] != '/' ? offset : 0;
}

// Reads the file whole into a buffer that the document then owns and parses
// in place: open, fstat, read, close. The name is relative to the folder
// descriptor (AT_FDCWD: to the working directory); `path` names it in a record.
std::optional<pugi::xml_document> LoadDocument(int folder, const char* name, const fs::path& path)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP)
            NotFollowed(path);
        return std::nullopt;
    }
    const ScopeExit closeFd([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) >= std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
    if (!buffer)
        return std::nullopt;
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            pugi::get_memory_deallocation_function()(buffer);
            return std::nullopt;
        }
        if (n == 0)
            break; // shrank while being read
        filled += static_cast<std::size_t>(n);
    }
    std::optional<pugi::xml_document> document(std::in_place);
    if (!document->load_buffer_inplace_own(buffer, filled, pugi::parse_default, pugi::encoding_auto))
        return std::nullopt;
    return document;
}

} // namespace

namespace Detail {

// An open folder.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd(fd) {}
    ~OpenFolder() { ::close(fd); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Opens the folder `name` relative to the folder descriptor `at`
    // (AT_FDCWD: the working directory); none, with errno, when it fails.
    static std::shared_ptr<OpenFolder> Open(int at, const char* name)
    {
        const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        return fd < 0 ? nullptr : std::make_shared<OpenFolder>(fd);
    }

    int Fd() const { return fd; }

private:
    int fd;
};

// A folder's entries ("." and ".." left out) in the order its listing gives
// them, each with the type the listing tells. Read to the end, they tell
// which names the folder holds, so that a name it lacks needs no lookup.
class FolderNames {
public:
    // What TypeOf gives a name the folder does not hold.
    static constexpr unsigned char absent = 0xFF;

    // Reads from the descriptor's position on. Past `limit` entries it stops
    // and tells no names; a failed read keeps the entries before it and the
    // error, and tells no names either.
    void Read(int fd, std::size_t limit = std::numeric_limits<std::size_t>::max())
    {
        FolderEntries read(fd, ReadBuffer(), bufferSize);
        // Most folders hold a few entries: room for those at once spares
        // the first steps of growth.
        entries.reserve(smallFolder);
        while (const dirent64* entry = read.Next(error)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (entries.size() == limit)
                return;
            if (text.size() + name.size() + 1 > text.capacity())
                text.reserve(std::max(2 * text.capacity(), smallFolder * 16));
            entries.push_back({static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(name.size()),
                               entry->d_type});
            text.append(name);
            text.push_back('\0');
        }
        whole = error == 0;
    }

    [[nodiscard]] bool Whole() const { return whole; }
    // The errno of a failed read; 0 when none failed.
    int Error() const { return error; }
    std::size_t Size() const { return entries.size(); }
    const char* Name(std::size_t at) const { return text.data() + entries[at].offset; }
    std::string_view NameView(std::size_t at) const { return {Name(at), entries[at].length}; }
    unsigned char Type(std::size_t at) const { return entries[at].type; }

    // DT_UNKNOWN when the folder tells no names. More than a few names are
    // sorted for this at the first call.
    unsigned char TypeOf(std::string_view name) const
    {
        if (!whole)
            return DT_UNKNOWN;
        // A few names are compared in turn: no sort, no index to build.
        if (entries.size() <= smallFolder) {
            for (std::size_t at = 0; at < entries.size(); ++at)
                if (NameView(at) == name)
                    return Type(at);
            return absent;
        }
        if (sorted.size() != entries.size()) {
            sorted.resize(entries.size());
            for (std::uint32_t at = 0; at < sorted.size(); ++at)
                sorted[at] = at;
            std::sort(sorted.begin(), sorted.end(), [this](std::uint32_t a, std::uint32_t b) {
                return NameView(a) < NameView(b);
            });
        }
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), name,
                                            [this](std::uint32_t at, std::string_view n) { return NameView(at) < n; });
        return found != sorted.end() && NameView(*found) == name ? Type(*found) : absent;
    }

private:
    struct Entry {
        std::uint32_t offset; // of the name in `text`
        std::uint32_t length; // of the name
        unsigned char type;
    };
    static constexpr std::size_t bufferSize = 32 * 1024;
    static constexpr std::size_t smallFolder = 8;

    // The block that a read lists into, one per thread: a read is done
    // before the next one starts, so every folder's can share it.
    static char* ReadBuffer()
    {
        thread_local const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
        return buffer.get();
    }

    // The names, each closed by a NUL.
    std::string text;
    std::vector<Entry> entries;
    mutable std::vector<std::uint32_t> sorted;
    int error = 0;
    bool whole = false;
};

} // namespace Detail

namespace {

// Whether a name asked below a folder names an entry right in it (not the
// folder itself or its parent), which the folder's listing can tell.
bool NameInFolder(std::string_view name)
{
    return name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The entries of one directory in the file system's order, each with the
// type that the listing gives; only a link, or an entry of a file system
// that gives no type, is looked up. The folder is read whole when the
// listing starts; links are recorded and errors raised as each is reached,
// with the same errors as boost's directory iterator.
class Listing {
public:
    using OpenFolder = Detail::OpenFolder;
    using FolderNames = Detail::FolderNames;

    Listing() = default;
    // Lists the folder that `opened` holds open already, or opens it; `read`,
    // when given, is that folder's whole listing (without `opened`: read
    // ahead, its files are then opened relative to `base`, from `belowBase`
    // of their paths on, or by path without it).
    Listing(const fs::path& directory, std::shared_ptr<OpenFolder> opened, std::shared_ptr<const FolderNames> read,
            std::shared_ptr<OpenFolder> base = nullptr, std::size_t belowBase = 0)
        : directory(directory), dir(std::move(opened)), names(std::move(read)), base(std::move(base)),
          belowBase(belowBase)
    {
        if (dir || !names)
            this->base.reset();
        if (!dir && !names) {
            dir = OpenFolder::Open(AT_FDCWD, directory.c_str());
            if (!dir) {
                const int error = errno;
                // A link is listed as empty.
                if (OpenFailedOnLink(error, AT_FDCWD, directory.c_str())) {
                    NotFollowed(directory);
                    return;
                }
                throw fs::filesystem_error("boost::filesystem::directory_iterator::construct", directory,
                                           boost::system::error_code(error, boost::system::system_category()));
            }
        }
        if (!names) {
            auto read = std::make_shared<FolderNames>();
            read->Read(dir->Fd());
            names = std::move(read);
        }
        Next();
    }

    const Listing* operator->() const { return this; }
    const fs::path& path() const { return current; }
    // The open directory and the entry's name in it.
    int folder() const { return dir ? dir->Fd() : base ? base->Fd() : AT_FDCWD; }
    const char* name() const { return current.c_str() + (dir ? nameOffset : base ? belowBase : 0); }
    const std::shared_ptr<OpenFolder>& openFolder() const { return dir; }
    // The whole folder's entries; none at the end.
    const FolderNames* folderNames() const { return names.get(); }
    fs::file_status status() const
    {
        switch (type) {
        case DT_REG: return fs::file_status(fs::regular_file);
        case DT_DIR: return fs::file_status(fs::directory_file);
        case DT_LNK: return fs::file_status(fs::symlink_file);
        case DT_UNKNOWN: return Status(current);
        default: return fs::file_status(fs::type_unknown);
        }
    }
    Listing& operator++()
    {
        Next();
        return *this;
    }
    // A listing holds its entries until its end.
    bool operator==(const Listing& other) const { return names == other.names; }
    bool operator!=(const Listing& other) const { return names != other.names; }
    [[nodiscard]] bool HoldsFolder() const { return dir != nullptr; }

private:
    void Next()
    {
        if (next == names->Size()) {
            const int error = names->Error();
            dir.reset();
            names.reset();
            current.clear();
            if (error != 0)
                throw fs::filesystem_error("boost::filesystem::directory_iterator::operator++", directory,
                                           boost::system::error_code(error, boost::system::system_category()));
            return;
        }
        const char* name = names->Name(next);
        // The path's text is rebuilt in place: the folder, a separator
        // unless it ends in one, the name (what /= gives for a name, which
        // holds no separator, in fewer steps).
        current = directory;
        if (!directory.empty() && directory.native().back() != '/')
            current += '/';
        nameOffset = current.native().size();
        current += name;
        type = names->Type(next);
        ++next;
        if (type == DT_LNK)
            NotFollowed(current);
    }

    fs::path directory;
    std::shared_ptr<OpenFolder> dir;
    std::shared_ptr<const FolderNames> names;
    std::shared_ptr<OpenFolder> base;
    std::size_t belowBase = 0;
    std::size_t next = 0;
    fs::path current;
    std::size_t nameOffset = 0;
    unsigned char type = DT_UNKNOWN;
};

// The other iterator as one of the final kind of `self`, or none: a loop
// compares its iterator with the end once per entry, and the type's
// identity costs less to compare than a cast searches.
template <class Kind>
const Kind* SameKind(const Kind& self, const IXmlFileLoader::IIterator& other)
{
    static_assert(std::is_final_v<Kind>);
    return typeid(other) == typeid(self) ? static_cast<const Kind*>(&other) : nullptr;
}

// Behaviour the iterator kinds share; Status() gives the entry's type.
template <class Derived>
class IteratorBase : public IXmlFileLoader::IIterator {
public:
    explicit IteratorBase(const XmlFileLoader* loader) : loader(loader) {}

    std::optional<pugi::xml_document> Load() const override
    {
        return LoadDocument(AT_FDCWD, this->Path().c_str(), this->Path());
    }
    bool IsRegularFile() const override { return fs::is_regular_file(Self().Status()); }
    bool IsRegularFileWithExtension(std::string_view extension) const override
    {
        return HasExtension(this->Path(), extension) && IsRegularFile();
    }
    bool IsDirectory() const override { return fs::is_directory(Self().Status()); }
    bool Exists() const override { return fs::exists(Self().Status()); }
    std::unique_ptr<IXmlFileLoader> Directory(const fs::path& path) const override
    {
        return Directory(path, IXmlFileLoader::Flat);
    }
    std::unique_ptr<IXmlFileLoader> Directory(const fs::path& path, IXmlFileLoader::IterationType type) const override
    {
        // The entry's own path, as the listing gave it (a text compare: the
        // element-wise one of path's == costs more than the lookup it spares).
        if (path.native() == this->Path().native()) {
            if (!IsDirectory())
                return nullptr;
            return std::make_unique<XmlFileLoader>(path, type);
        }
        return loader->Directory(path, type);
    }

protected:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    const XmlFileLoader* loader;
};

} // namespace

class XmlFileLoader::SingleFilePath final : public IteratorBase<SingleFilePath> {
public:
    // `at`, when given, is the open folder that the path lies below, from
    // `nameOffset` on: the file is opened relative to it (folders below it
    // the loader opens so itself).
    SingleFilePath(const XmlFileLoader* loader, fs::path path, std::shared_ptr<Detail::OpenFolder> at = nullptr,
                   std::size_t nameOffset = 0)
        : IteratorBase(loader), path(std::move(path)), at(std::move(at)), nameOffset(nameOffset)
    {
    }

    const fs::path& Path() const override { return path; }
    fs::file_status Status() const { return Lurn::Status(path); }
    std::optional<pugi::xml_document> Load() const override
    {
        if (at && !path.empty())
            return LoadDocument(at->Fd(), path.c_str() + nameOffset, path);
        return IteratorBase::Load();
    }
    IIterator& operator++() override
    {
        path.clear();
        return *this;
    }
    bool operator!=(const IIterator& other) const override
    {
        const auto* o = SameKind(*this, other);
        return !o || !(path == o->path);
    }

private:
    fs::path path;
    std::shared_ptr<Detail::OpenFolder> at;
    std::size_t nameOffset;
};

template <class DirectoryIterator>
class XmlFileLoader::iterator final : public IteratorBase<iterator<DirectoryIterator>> {
public:
    iterator(const XmlFileLoader* loader, DirectoryIterator it) : IteratorBase<iterator>(loader), it(std::move(it))
    {
        RecordLink();
    }

    const fs::path& Path() const override
    {
        if (it == DirectoryIterator())
            return EmptyPath();
        return it->path();
    }
    // The entry's own type (a link is not followed).
    fs::file_status Status() const
    {
        if (it == DirectoryIterator())
            return fs::file_status(fs::file_not_found);
        if constexpr (std::is_same_v<DirectoryIterator, Listing>)
            return it->status();
        else
            return it->symlink_status();
    }
    // A listed file is opened relative to its open directory.
    std::optional<pugi::xml_document> Load() const override
    {
        if constexpr (std::is_same_v<DirectoryIterator, Listing>)
            return LoadDocument(it.folder(), it.name(), Path());
        else
            return LoadDocument(AT_FDCWD, Path().c_str(), Path());
    }
    // A flat loader on a folder below this listing's folder opens it
    // relative to the listing's open folder: the lookup starts there, not
    // at the root (most such folders do not exist, and finding that out
    // is then one step).
    std::unique_ptr<IXmlFileLoader> Directory(const fs::path& path, IterationType type) const override
    {
        if constexpr (std::is_same_v<DirectoryIterator, Listing>) {
            if (type == Flat && it.HoldsFolder()) {
                const std::string_view own = Path().native();
                const std::string_view folder = own.substr(0, own.size() - std::strlen(it.name()));
                const std::string_view asked = path.native();
                if (const std::size_t below = BelowOffset(folder, asked)) {
                    const char* name = asked.data() + below;
                    if (asked == own) {
                        // The entry itself: its listed type tells.
                        if (!this->IsDirectory())
                            return nullptr;
                    } else if (NameInFolder(name) &&
                               it.folderNames()->TypeOf(name) == Detail::FolderNames::absent) {
                        // A name that the folder's listing lacks is not
                        // there: no lookup. One it holds is opened as any
                        // other.
                        return nullptr;
                    }
                    return FlatLoader(it.openFolder(), name, path);
                }
            }
        }
        return IteratorBase<iterator>::Directory(path, type);
    }
    IXmlFileLoader::IIterator& operator++() override
    {
        ++it;
        RecordLink();
        return *this;
    }
    bool operator!=(const IXmlFileLoader::IIterator& other) const override
    {
        const auto* o = SameKind(*this, other);
        return !o || it != o->it;
    }

private:
    // The listing records its links itself.
    void RecordLink() const
    {
        if constexpr (!std::is_same_v<DirectoryIterator, Listing>)
            if (it != DirectoryIterator() && fs::is_symlink(it->symlink_status()))
                NotFollowed(it->path());
    }

    static const fs::path& EmptyPath()
    {
        static const fs::path empty;
        return empty;
    }

    DirectoryIterator it;
};

bool XmlFileLoader::Exists() const
{
    return fs::exists(Status(directory));
}

bool XmlFileLoader::IsDirectory() const
{
    return fs::is_directory(Status(directory));
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::begin() const
{
    if (type == Recursive)
        return std::make_unique<iterator<fs::recursive_directory_iterator>>(this,
                                                                            fs::recursive_directory_iterator(directory));
    // The first listing reads the held folder, or takes its names when the
    // lookups read them whole.
    if (std::exchange(listed, true))
        return std::make_unique<iterator<Listing>>(this, Listing(directory, nullptr, nullptr));
    return std::make_unique<iterator<Listing>>(this,
                                               Listing(directory, held, names && names->Whole() ? names : nullptr,
                                                       parent, belowParent));
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::end() const
{
    if (type == Recursive)
        return std::make_unique<iterator<fs::recursive_directory_iterator>>(this, fs::recursive_directory_iterator());
    return std::make_unique<iterator<Listing>>(this, Listing());
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::File(const fs::path& path) const
{
    if (held)
        if (const std::size_t below = BelowOffset(directory.native(), path.native()))
            return std::make_unique<SingleFilePath>(this, path, held, below);
    return std::make_unique<SingleFilePath>(this, path);
}

std::unique_ptr<IXmlFileLoader> XmlFileLoader::Directory(const fs::path& path) const
{
    return Directory(path, Flat);
}

std::unique_ptr<IXmlFileLoader> XmlFileLoader::Directory(const fs::path& path, IterationType iterationType) const
{
    if (iterationType == Flat) {
        if (held)
            if (const std::size_t below = BelowOffset(directory.native(), path.native())) {
                const char* name = path.c_str() + below;
                // What the listing tells spares the open: the answers are
                // those the open gives for the same entry.
                switch (ListedType(name)) {
                case DT_UNKNOWN:
                case DT_DIR: break;
                case DT_LNK: NotFollowed(path); return nullptr;
                default: return nullptr; // not there, or no folder
                }
                if (held)
                    return FlatLoader(held, name, path);
            }
        return FlatLoader(nullptr, path.c_str(), path);
    }
    const fs::file_status status = Status(path);
    if (fs::is_symlink(status))
        NotFollowed(path);
    if (!fs::is_directory(status))
        return nullptr;
    return std::make_unique<XmlFileLoader>(path, iterationType);
}

std::string IXmlFileLoader::CanonicalPath() const
{
    return fs::canonical(Path()).string();
}

std::string XmlFileLoader::CanonicalPath() const
{
    // The kernel keeps the held folder's path with its links resolved: one
    // look at it, where canonical looks at every element of the path. A
    // folder gone or out of reach since it was opened is left to canonical.
    if (held) {
        const std::string link = "/proc/self/fd/" + std::to_string(held->Fd());
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n > 0 && static_cast<std::size_t>(n) < target.size() && target[0] == '/') {
            target.resize(static_cast<std::size_t>(n));
            if (!std::string_view(target).ends_with(" (deleted)"))
                return target;
        }
    }
    return IXmlFileLoader::CanonicalPath();
}

void XmlFileLoader::ExpectLookups() const
{
    lookups = std::max(lookups, 1);
}

void XmlFileLoader::ReadAhead() const
{
    // Only a held folder that no listing has read yet.
    if (type != Flat || listed || !held)
        return;
    if (!names || !names->Whole()) {
        // From the start: a lookup may have read part of it and gone back.
        auto read = std::make_shared<Detail::FolderNames>();
        read->Read(held->Fd());
        // A failed read leaves the listing to open the folder anew.
        names = read->Whole() ? std::move(read) : nullptr;
    }
    held.reset();
}

unsigned char XmlFileLoader::ListedType(const char* name) const
{
    // Only a name right in the folder (not the folder itself or its
    // parent), and only before the folder's own listing has started
    // reading the descriptor.
    if (listed || !NameInFolder(name) || (!names && ++lookups < 2))
        return DT_UNKNOWN;
    if (!names) {
        // A folder with more entries than a few lookups are worth tells no
        // names.
        constexpr std::size_t limit = 256;
        auto read = std::make_shared<Detail::FolderNames>();
        read->Read(held->Fd(), limit);
        // The folder's own listing takes names read whole; those it lacks
        // it reads from the descriptor next, from the start.
        if (!read->Whole() && ::lseek(held->Fd(), 0, SEEK_SET) != 0) {
            // Left where it may not be at the start: the listing opens
            // the folder anew.
            held.reset();
            return DT_UNKNOWN;
        }
        names = std::move(read);
    }
    return names->TypeOf(name);
}

std::unique_ptr<IXmlFileLoader> XmlFileLoader::FlatLoader(const std::shared_ptr<Detail::OpenFolder>& parent,
                                                          const char* name, const fs::path& path)
{
    const int at = parent ? parent->Fd() : AT_FDCWD;
    // The folder is opened at once, which tells whether it is one without a
    // lookup of its own; the loader's first listing reads that open folder.
    // Any failure but a missing folder or a file goes the way of the lookup,
    // so that it raises the error it raised before.
    if (auto folder = Detail::OpenFolder::Open(at, name)) {
        auto loader = std::make_unique<XmlFileLoader>(path, Flat);
        loader->held = std::move(folder);
        const std::size_t below = static_cast<std::size_t>(name - path.c_str());
        if (parent && name > path.c_str() && below < path.native().size()) {
            loader->parent = parent;
            loader->belowParent = below;
        }
        return loader;
    }
    const int error = errno;
    if (OpenFailedOnLink(error, at, name)) {
        NotFollowed(path);
        return nullptr;
    }
    if (error == ENOENT || error == ENOTDIR)
        return nullptr;
    if (!fs::is_directory(Status(path)))
        return nullptr;
    return std::make_unique<XmlFileLoader>(path, Flat);
}

} // namespace Lurn
