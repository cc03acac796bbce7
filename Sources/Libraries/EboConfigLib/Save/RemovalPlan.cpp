/*
 * Deletes a gathered list of paths in two passes. The first looks through the entries, and through
 * all that lies below planned folders, for something that permissions or inode flags would keep in
 * place; the second removes them in order and starts only if nothing was found. Removal can still
 * fail for other reasons, so the second pass keeps track of what is already gone.
 */
#include "Save/RemovalPlan.h"

#include "PathText.h"
#include "Save/DomWorker.h"

#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

// An immutable or append-only entry cannot be removed, not even by root.
bool Pinned(const fs::path& path, bool directory)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false; // removal itself will tell
    int flags = 0;
    // A file system without these flags fails the call, which counts as not pinned.
    const bool pinned = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return pinned;
}

// Entries of a folder can be removed when it may be written and searched.
bool Writable(const fs::path& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The first entry at or below path that cannot be removed; empty when none.
fs::path Unremovable(const fs::path& path)
{
    boost::system::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status))
        return {};
    // Removing an entry changes its parent folder, so the parent's rights count. A bare name such
    // as "a.xml" has no parent part and is checked against the current directory.
    const fs::path parent = path.parent_path();
    if (!Writable(parent.empty() ? fs::path(".") : parent))
        return path;
    // The status is that of a link itself, so a link to a folder is not entered.
    if (!fs::is_directory(status))
        return fs::is_regular_file(status) && Pinned(path, false) ? path : fs::path();
    if (!Writable(path) || Pinned(path, true))
        return path;
    for (fs::recursive_directory_iterator it(path, ec), end; it != end; it.increment(ec)) {
        if (ec)
            return path; // a folder that cannot be read cannot be emptied
        boost::system::error_code statusError;
        const fs::file_status entry = it->symlink_status(statusError);
        const bool directory = fs::is_directory(entry);
        if ((directory && !Writable(it->path())) || ((directory || fs::is_regular_file(entry)) && Pinned(it->path(), directory)))
            return it->path();
    }
    // A failed open or step can turn the iterator into the end one and leave the loop before the
    // check inside it, so the error is looked at again here.
    return ec ? path : fs::path();
}

} // namespace

void RemovalPlan::AddFile(const fs::path& file)
{
    if (std::none_of(entries.begin(), entries.end(), [&file](const Entry& e) { return e.path == file; }))
        entries.push_back({file, false});
}

void RemovalPlan::AddFolder(const fs::path& folder)
{
    // Overlap with other entries does no harm: removing a path that is already gone is not an
    // error.
    entries.push_back({folder, true});
}

bool RemovalPlan::Holds(const fs::path& path) const
{
    return std::any_of(entries.begin(), entries.end(), [&path](const Entry& e) {
        return e.folder ? DomWorker::IsAtOrBelow(path, e.path) : e.path == path;
    });
}

fs::path RemovalPlan::FirstUnremovable() const
{
    for (const Entry& entry : entries)
        if (fs::path blocked = Unremovable(entry.path); !blocked.empty())
            return blocked;
    return {};
}

RemovalPlan::Outcome RemovalPlan::RemoveAll(const Reporter& report) const
{
    if (const fs::path blocked = FirstUnremovable(); !blocked.empty()) {
        report.Log(LogLevel::Error, Quoted(blocked) + " cannot be removed; nothing is removed.");
        return Outcome::Kept;
    }
    std::string removed;
    for (const Entry& entry : entries) {
        boost::system::error_code ec;
        if (entry.folder)
            fs::remove_all(entry.path, ec);
        else
            fs::remove(entry.path, ec);
        if (ec) {
            report.Log(LogLevel::Error, "Failed to remove " + Quoted(entry.path) + ": " + ec.message() +
                                            (removed.empty() ? "; removed before it: nothing" : "; removed before it:" + removed));
            // Kept is right only if the first entry fails and is a file. A folder may have lost
            // part of its contents before the error, so even as the first entry it gives Partial.
            return removed.empty() && !entry.folder ? Outcome::Kept : Outcome::Partial;
        }
        removed += " " + Quoted(entry.path);
    }
    return Outcome::Removed;
}

} // namespace Lurn::Ebo
