#pragma once
// The files and folders that one deletion removes, gathered in full before
// the first of them goes: a deletion that cannot be finished does not begin.

#include "Core/Report.h"

#include <boost/filesystem/path.hpp>
#include <vector>

namespace Lurn::Ebo {

class RemovalPlan {
public:
    // A file to remove; one already planned is not added twice.
    void AddFile(const boost::filesystem::path& file);
    // A folder to remove with everything below it.
    void AddFolder(const boost::filesystem::path& folder);
    // True for a planned entry and for anything below a planned folder.
    [[nodiscard]] bool Holds(const boost::filesystem::path& path) const;

    enum class Outcome {
        Removed, // everything planned is gone
        Kept,    // something cannot be removed, so nothing was
        Partial, // a removal failed midway; what went before it stays gone
    };
    // Removes the entries in the order planned once it is known that each
    // can be removed; failures are logged with the entry and, midway, with
    // the entries already removed.
    [[nodiscard]] Outcome RemoveAll(const Reporter& report) const;

private:
    // Empty when every planned entry that exists can be removed; otherwise
    // the first that cannot: its folder may not be written, or it or
    // something below it is immutable or append-only.
    boost::filesystem::path FirstUnremovable() const;

    struct Entry {
        boost::filesystem::path path;
        bool folder;
    };
    std::vector<Entry> entries;
};

} // namespace Lurn::Ebo
