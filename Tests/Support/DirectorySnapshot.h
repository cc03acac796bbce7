#pragma once
// What a directory holds, to see what an operation touched: every entry
// below it by path relative to it, with the bytes and time stamp of each
// file. Needs no GoogleTest.

#include "TestFiles.h"

#include <boost/filesystem/operations.hpp>
#include <ctime>
#include <map>
#include <string>

namespace TestSupport {

// Whether a snapshot lists the entries that are no plain file (folders,
// links) too, each as "<dir>".
enum class Folders { Skipped, Listed };

struct Snapshot {
    std::map<std::string, std::string> contents; // by relative path
    std::map<std::string, std::time_t> stamps;   // of the plain files
};

// Empty when the directory is missing.
inline Snapshot TakeSnapshot(const boost::filesystem::path& directory, Folders folders = Folders::Skipped)
{
    namespace fs = boost::filesystem;
    Snapshot snapshot;
    if (!fs::is_directory(directory))
        return snapshot;
    for (fs::recursive_directory_iterator it(directory), end; it != end; ++it) {
        const std::string path = it->path().lexically_relative(directory).string();
        if (fs::is_regular_file(it->symlink_status())) {
            snapshot.contents[path] = ReadFile(it->path());
            snapshot.stamps[path] = fs::last_write_time(it->path());
        } else if (folders == Folders::Listed) {
            snapshot.contents[path] = "<dir>";
        }
    }
    return snapshot;
}

} // namespace TestSupport
