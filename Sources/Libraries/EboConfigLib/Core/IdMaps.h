#pragma once
// The id maps of a loaded project.

#include "Core/GuidKey.h"

#include <boost/bimap.hpp>
#include <boost/bimap/unordered_multiset_of.hpp>
#include <boost/bimap/unordered_set_of.hpp>
#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One-to-one: an object's GUID text and its DOM id. An insertion whose GUID
// or id is present already leaves the map unchanged.
using GuidIdBimap =
    boost::bimap<boost::bimaps::unordered_set_of<Lurn::GuidKey>, boost::bimaps::unordered_set_of<std::uint32_t>>;

// A parent's DOM id (left, any number of children) and its children's ids
// (right, one parent each). An insertion for a present child changes nothing.
// Only a child's parent is looked up: the parents are hashed, not ordered,
// which keeps each entry small.
using ParentChildBimap =
    boost::bimap<boost::bimaps::unordered_multiset_of<std::uint32_t>, boost::bimaps::unordered_set_of<std::uint32_t>>;

namespace Lurn {

// The object files of the load in progress, by the GUID each gave first. A
// GUID that a file gives for a second object is refused: the id map would
// keep the first object and bind the second file's references to it, so
// the load fails.
class GuidFiles {
public:
    // Enters the GUID with its object's DOM id into the id map and notes the
    // file. The same object again (a device that two project parts list has
    // its files twice), the same file again and an empty GUID are no
    // conflict. Nothing when entered, otherwise the message that names both
    // files.
    std::optional<std::string> Enter(GuidIdBimap& ids, const std::string& guid, std::uint32_t id,
                                     const boost::filesystem::path& file);
    // A GUID was given twice since the last Clear.
    [[nodiscard]] bool Conflicted() const { return conflicted; }
    void Clear();
    void Reserve(std::size_t count) { entered.reserve(count); }

private:
    // A copy of the text in `texts`.
    std::string_view Keep(std::string_view text);
    // The file that gave the GUID first; none when no file did.
    std::optional<std::string_view> FirstFile(std::string_view guid);

    // The GUIDs and file paths live in one arena that Clear lets go at
    // once: a load enters every object, and the entries are needed only
    // until its end.
    std::pmr::monotonic_buffer_resource texts;
    // Every GUID with its file, in the order entered. A conflict is rare,
    // and the first one builds the index by GUID that the message needs:
    // a load without one writes a list and hashes nothing.
    struct Entered {
        std::string_view guid;
        std::string_view file;
    };
    std::vector<Entered> entered;
    std::pmr::unordered_map<std::string_view, std::string_view> firsts{&texts};
    std::size_t indexed = 0; // entries of `entered` in `firsts`
    bool conflicted = false;
};

} // namespace Lurn
