#include "DirRecurser.h"

#include "Log.h"
#include "PathText.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// True when `inner` lies strictly below `outer` (both canonical).
bool IsBelow(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return i != inner.end();
}

std::string_view Extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// Closes the descriptor it holds.
struct Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

// True when the path, split as its own iteration splits it, has a "." or
// ".." element: repeated separators count as one, and a separator at the
// end stands for a "." element.
bool HasDotElement(std::string_view text)
{
    if (!text.empty() && text.back() == '/' && text.find_first_not_of('/') != std::string_view::npos)
        return true;
    return HasPathElement(text, {".", ".."});
}

// The folder `relative` (not empty) below the open folder `at`, opened for
// reading with no symbolic link on the way: one lookup where the kernel
// offers that, otherwise one per element. `at` stays open.
Descriptor OpenBelow(int at, const fs::path& relative)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    open_how how{};
    how.flags = flags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, at, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return Descriptor(static_cast<int>(fd));
    Descriptor folder(-1);
    for (const fs::path& element : relative) {
        folder = Descriptor(::openat(at, element.c_str(), flags));
        if (folder.fd < 0)
            break;
        at = folder.fd;
    }
    return folder;
}

} // namespace

struct DirRecurser::Frame {
    std::uint32_t state;
    Cleanup cleanup;
    fs::directory_iterator iterator; // at its end when the contents are not listed
};

// The frames, the stack and the table of one walk.
class DirRecurser::Walk {
public:
    Walk(DirRecurser& walker, const fs::path& walkRoot, const char* functionName)
        : self(walker), table(walker.GetTransitions()), root(walkRoot), report(functionName)
    {
    }

    // Looks the entry up and opens its frame; runs the row's handler first.
    void Match(char kind, const fs::path& path)
    {
        const std::uint32_t state = frames.empty() ? 0 : frames.back().state;
        const To* row = FindRow(state, kind, path);
        if (!row) {
            frames.push_back(Frame{0, nullptr, fs::directory_iterator()});
            return;
        }
        if (row->handler && !self.Invoke(row->handler, stack, path)) {
            failed = true;
            report.Log(LogLevel::Error, "Handler failed for " + Quoted(path));
        }
        // A file has no contents to list: only a directory is opened.
        fs::directory_iterator iterator;
        if (row->next != 0 && kind != 'F') {
            boost::system::error_code ec;
            iterator = fs::directory_iterator(path, ec);
            if (ec)
                iterator = fs::directory_iterator();
        }
        frames.push_back(Frame{row->next, row->cleanup, std::move(iterator)});
    }

    bool TopAtEnd() const { return frames.back().iterator == fs::directory_iterator(); }

    void CloseTop()
    {
        const Cleanup cleanup = frames.back().cleanup;
        if (cleanup)
            cleanup(stack);
        frames.pop_back();
    }

    void CloseAll()
    {
        while (!frames.empty())
            CloseTop();
    }

    void CheckStackEmpty() const
    {
        if (!stack.empty())
            throw std::logic_error("BUG: Stack not empty, memory leak detected!");
    }

    // A symbolic link is followed only when it leads to an entry inside the
    // root and, for a directory, not back to one that encloses the link.
    bool MayFollow(const fs::path& path, fs::file_status linkStatus, bool directory) const
    {
        if (!fs::is_symlink(linkStatus))
            return true;
        boost::system::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        if (ec || !IsBelow(target, CanonicalRoot()))
            return false;
        if (directory) {
            for (fs::path enclosing = path.parent_path(); !enclosing.empty(); enclosing = enclosing.parent_path()) {
                const fs::path resolved = fs::canonical(enclosing, ec);
                if (!ec && resolved == target)
                    return false;
                if (enclosing == root)
                    break;
            }
        }
        return true;
    }

    // The file at the end of a path whose way down is plain: every
    // directory on it is a readable directory, not a link, matched by a row
    // without handler or clean-up that lets the walker in, and the file is a
    // regular file, not a link. `state` is the one it is matched in.
    struct PlainWay {
        std::uint32_t state;
        fs::path file;
        Descriptor opened; // the file's folder when it was opened on the way down
        int folder;        // the file's folder: opened's, or the root's given one
        Descriptor fileFd; // the file opened for reading, or -1
        struct stat status; // the file's, through fileFd when it opened
    };

    // The plain way down to the file, found by opening the file's folder
    // below the root in one lookup that refuses any link on the way, instead
    // of listing each directory: opening the folder for reading refuses an
    // unreadable one as the full descent does (the directories above it
    // need only be searchable). On such a way a full descent would run no
    // handler before the file's and meet no failure. Empty for any other
    // way, which the full descent then takes. `rootFd`, when not -1, is the
    // root opened already.
    std::optional<PlainWay> FindPlainWay(const fs::path& relative, int rootFd) const
    {
        const To* row = FindRow(0, 'S', root);
        if (!Enters(row))
            return std::nullopt;
        std::uint32_t state = row->next;
        // The rows along the way first: they need no lookup. The path (which
        // Descend checked: relative, no "." or ".." elements, so no trailing
        // separator) is split as its own parsing splits it, where a
        // separator repeats as well.
        const std::string& text = relative.native();
        const std::size_t lastSlash = text.rfind('/');
        const std::string name = lastSlash == std::string::npos ? text : text.substr(lastSlash + 1);
        const bool repeats = text.find("//") != std::string::npos;
        fs::path current = repeats ? root : root / relative;
        for (std::size_t start = 0, slash; lastSlash != std::string::npos && start <= lastSlash; start = slash + 1) {
            slash = text.find('/', start);
            if (slash == start)
                continue;
            const std::string_view element = std::string_view(text).substr(start, slash - start);
            if (repeats)
                current /= fs::path(std::string(element));
            row = FindRowOfName(state, 'D', element);
            if (!Enters(row))
                return std::nullopt;
            state = row->next;
        }
        if (repeats)
            current /= name;
        // The root itself may be a link, as in the full descent.
        Descriptor opened(-1);
        int folder = rootFd;
        if (folder < 0) {
            opened = Descriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            folder = opened.fd;
        }
        if (folder >= 0 && lastSlash != std::string::npos) {
            opened = OpenBelow(folder, fs::path(text.substr(0, lastSlash)));
            folder = opened.fd;
        }
        if (folder < 0)
            return std::nullopt;
        // The file is opened for the handler in the same lookup that checks
        // it: a link there fails to open. Without blocking, so that a FIFO
        // met there is only looked at.
        struct stat status {};
        Descriptor fileFd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fileFd.fd >= 0 ? ::fstat(fileFd.fd, &status) != 0 || !S_ISREG(status.st_mode)
                           : errno == ELOOP || ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                                 !S_ISREG(status.st_mode))
            return std::nullopt;
        // A file that does not open (unreadable) still takes this way: its
        // handler meets the failure as before.
        return PlainWay{state, std::move(current), std::move(opened), folder, std::move(fileFd), status};
    }

    DirRecurser& self;
    const Transitions* table;
    const fs::path root;
    const Reporter report;
    ArgumentStack stack;
    std::deque<Frame> frames;
    bool failed = false;

private:
    // Canonicalised only when a link is met.
    const fs::path& CanonicalRoot() const
    {
        if (!canonicalRoot) {
            boost::system::error_code ec;
            canonicalRoot = fs::canonical(root, ec);
            if (ec)
                canonicalRoot = root;
        }
        return *canonicalRoot;
    }

    // The row lets the walker into the directory and runs nothing on the way.
    static bool Enters(const To* row) { return row && !row->handler && !row->cleanup && row->next != 0; }

    mutable std::optional<fs::path> canonicalRoot;

    const To* FindRow(std::uint32_t state, char kind, const fs::path& path) const
    {
        // The name is cut from the path's text where it ends in one.
        const std::string& text = path.native();
        if (!text.empty() && text.back() != '/')
            return FindRowOfName(state, kind, std::string_view(text).substr(text.rfind('/') + 1));
        return FindRowOfName(state, kind, path.filename().string());
    }

    // The rows of one state and kind lie side by side in the table: one
    // search finds them, and a pass over them the best match.
    const To* FindRowOfName(std::uint32_t state, char kind, std::string_view name) const
    {
        if (!table)
            return nullptr;
        const std::string_view extension = Extension(name);
        const To* byExtension = nullptr;
        const To* any = nullptr;
        for (auto row = table->lower_bound(FromView{state, kind, {}});
             row != table->end() && row->first.state == state && row->first.kind == kind; ++row) {
            const std::string_view pattern = row->first.pattern;
            if (pattern == name)
                return &row->second;
            if (pattern.size() == extension.size() + 1 && pattern.front() == '*' && pattern.substr(1) == extension)
                byExtension = &row->second;
            else if (pattern == "*")
                any = &row->second;
        }
        return byExtension ? byExtension : any;
    }
};

bool DirRecurser::Recurse(const fs::path& root)
{
    Walk walk(*this, root, "Recurse");
    walk.Match('S', root);
    while (!walk.frames.empty()) {
        Frame& top = walk.frames.back();
        if (!walk.TopAtEnd()) {
            const fs::directory_entry& entry = *top.iterator;
            const fs::file_status status = fs::status(entry.path()); // raises for errors other than a missing entry
            const bool file = fs::is_regular_file(status);
            const bool directory = fs::is_directory(status);
            if (file || directory) {
                boost::system::error_code ec;
                const fs::file_status linkStatus = entry.symlink_status(ec);
                if (walk.MayFollow(entry.path(), linkStatus, directory)) {
                    walk.Match(file ? 'F' : 'D', entry.path());
                    continue;
                }
                walk.report.Log(LogLevel::Warning, "Not following symbolic link " + Quoted(entry.path()));
            }
            ++top.iterator; // raises when the directory cannot be read further
            continue;
        }
        while (!walk.frames.empty() && walk.TopAtEnd())
            walk.CloseTop();
        if (walk.frames.empty())
            break;
        ++walk.frames.back().iterator;
    }
    walk.CheckStackEmpty();
    return !walk.failed;
}

bool DirRecurser::Descend(const fs::path& root, const fs::path& relative, int rootFd)
{
    Walk walk(*this, root, "Descend");
    const bool success = [&] {
        if (HasDotElement(relative.native())) {
            walk.report.Log(LogLevel::Error, "Invalid relative path: " + Quoted(relative));
            return false;
        }
        if (relative.empty() || relative.has_root_path()) {
            walk.report.Log(LogLevel::Error, "Invalid relative path: " + Quoted(relative));
            return false;
        }

        if (const auto way = walk.FindPlainWay(relative, rootFd)) {
            walk.frames.push_back(Frame{way->state, nullptr, fs::directory_iterator()});
            struct Lend {
                int& slot;
                ~Lend() { slot = -1; }
            } lendFolder{handledFolder = way->folder}, lendFile{handledFile = way->fileFd.fd};
            handledStatus = way->status;
            walk.Match('F', way->file);
            return !walk.failed;
        }

        walk.Match('S', root);
        if (walk.TopAtEnd()) {
            walk.report.Log(LogLevel::Error, "Invalid initial stack state.");
            return false;
        }

        boost::system::error_code ec;
        fs::path current = root;
        for (const fs::path& element : relative.parent_path()) {
            current /= element;
            if (!fs::is_directory(current, ec)) {
                walk.report.Log(LogLevel::Error, "Not a directory: " + Quoted(current));
                return false;
            }
            if (!walk.MayFollow(current, fs::symlink_status(current, ec), true)) {
                walk.report.Log(LogLevel::Error, "Not following symbolic link " + Quoted(current));
                return false;
            }
            walk.Match('D', current);
            if (walk.TopAtEnd()) {
                walk.report.Log(LogLevel::Error, "Invalid stack state when descending at " + Quoted(current));
                return false;
            }
        }

        current /= relative.filename();
        if (!fs::is_regular_file(current, ec)) {
            walk.report.Log(LogLevel::Error, "Not a file: " + Quoted(current));
            return false;
        }
        if (!walk.MayFollow(current, fs::symlink_status(current, ec), false)) {
            walk.report.Log(LogLevel::Error, "Not following symbolic link " + Quoted(current));
            return false;
        }
        walk.Match('F', current);
        return !walk.failed;
    }();
    walk.CloseAll();
    walk.CheckStackEmpty();
    return success;
}

} // namespace Lurn
