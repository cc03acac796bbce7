#pragma once
// The id maps of a loaded project.

#include "Core/FirstTexts.h"
#include "GuidKey.h"
#include "Core/SlotIndex.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One-to-one: an object's GUID text and its DOM id. An insertion whose GUID
// or id is present already leaves the map unchanged. The pairs lie in one
// vector, found by GUID and by id through two indexes of 4-byte slots.
class GuidIdBimap {
public:
    struct Entry {
        Lurn::GuidKey guid;
        std::uint32_t id;
    };

    // Pairs the GUID with the id; false, changing nothing, when either is
    // present already.
    [[nodiscard]] bool Insert(Lurn::GuidKey guid, std::uint32_t id);
    [[nodiscard]] std::optional<std::uint32_t> FindId(const Lurn::GuidKey& guid) const;
    [[nodiscard]] std::optional<Lurn::GuidKey> FindGuid(std::uint32_t id) const;
    // Drops the GUID's pair; the id it had, none when it had none.
    std::optional<std::uint32_t> EraseGuid(const Lurn::GuidKey& guid);
    void EraseId(std::uint32_t id);

    [[nodiscard]] std::size_t size() const { return entries.size(); }
    [[nodiscard]] bool empty() const { return entries.empty(); }
    void clear() noexcept;
    void Reserve(std::size_t count);
    // Lets go of the room that no pair takes.
    void ShrinkToFit();
    void swap(GuidIdBimap& other) noexcept;
    // The pairs in no particular order.
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    [[nodiscard]] std::vector<Entry>::const_iterator end() const { return entries.end(); }

private:
    // `hash` is the GUID's hash_value, which an insertion reuses.
    std::uint32_t FindGuidPosition(const Lurn::GuidKey& guid, std::size_t hash) const;
    std::uint32_t FindIdPosition(std::uint32_t id) const;
    void Erase(std::uint32_t position);
    auto GuidHashOf() const
    {
        return [this](std::uint32_t position) { return hash_value(entries[position].guid); };
    }
    auto IdHashOf() const
    {
        return [this](std::uint32_t position) { return std::size_t(entries[position].id); };
    }

    std::vector<Entry> entries;
    Lurn::SlotIndex byGuid;
    Lurn::SlotIndex byId;
};

// A child's DOM id and its parent's: a child has one parent, a parent any
// number of children. An insertion for a present child changes nothing.
// Only a child's parent is looked up.
class ParentChildBimap {
public:
    // Gives the child the parent; false, changing nothing, when the child
    // has one already.
    [[nodiscard]] bool Insert(std::uint32_t parent, std::uint32_t child);
    [[nodiscard]] std::optional<std::uint32_t> FindParent(std::uint32_t child) const;
    void EraseChild(std::uint32_t child);

    [[nodiscard]] std::size_t size() const { return links.size(); }
    [[nodiscard]] bool empty() const { return links.empty(); }
    void clear() noexcept;
    void Reserve(std::size_t count);
    // Lets go of the room that no child takes.
    void ShrinkToFit();
    void swap(ParentChildBimap& other) noexcept;

private:
    std::uint32_t FindPosition(std::uint32_t child) const;
    auto HashOf() const
    {
        return [this](std::uint32_t position) { return std::size_t(links[position].child); };
    }

    struct Link {
        std::uint32_t child;
        std::uint32_t parent;
    };
    std::vector<Link> links;
    Lurn::SlotIndex byChild;
};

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
    void Reserve(std::size_t count) { files.Reserve(count); }

private:
    // Every GUID with its file, in the order entered; a GUID given again is
    // listed again, and the first file answers. A conflict is rare, and the
    // first one builds the index by GUID that the message needs.
    FirstTexts files;
    bool conflicted = false;
};

} // namespace Lurn
