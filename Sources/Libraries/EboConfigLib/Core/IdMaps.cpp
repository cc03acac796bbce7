#include "Core/IdMaps.h"

#include "ReleaseRoom.h"

#include <algorithm>

namespace fs = boost::filesystem;

using Lurn::GuidKey;
using Lurn::SlotIndex;

bool GuidIdBimap::Insert(GuidKey guid, std::uint32_t id)
{
    const std::size_t hash = hash_value(guid);
    if (FindGuidPosition(guid, hash) != SlotIndex::None || FindIdPosition(id) != SlotIndex::None)
        return false;
    // Whatever allocates comes before the first change.
    byGuid.Reserve(entries.size() + 1, GuidHashOf());
    byId.Reserve(entries.size() + 1, IdHashOf());
    entries.push_back({std::move(guid), id});
    byGuid.Append(hash, GuidHashOf());
    byId.Append(id, IdHashOf());
    return true;
}

std::uint32_t GuidIdBimap::FindGuidPosition(const GuidKey& guid, std::size_t hash) const
{
    return byGuid.Find(hash, [&](std::uint32_t at) { return entries[at].guid == guid; });
}

std::uint32_t GuidIdBimap::FindIdPosition(std::uint32_t id) const
{
    return byId.Find(id, [&](std::uint32_t at) { return entries[at].id == id; });
}

std::optional<std::uint32_t> GuidIdBimap::FindId(const GuidKey& guid) const
{
    const std::uint32_t at = FindGuidPosition(guid, hash_value(guid));
    if (at == SlotIndex::None)
        return std::nullopt;
    return entries[at].id;
}

std::optional<GuidKey> GuidIdBimap::FindGuid(std::uint32_t id) const
{
    const std::uint32_t at = FindIdPosition(id);
    if (at == SlotIndex::None)
        return std::nullopt;
    return entries[at].guid;
}

std::optional<std::uint32_t> GuidIdBimap::EraseGuid(const GuidKey& guid)
{
    const std::uint32_t at = FindGuidPosition(guid, hash_value(guid));
    if (at == SlotIndex::None)
        return std::nullopt;
    const std::uint32_t id = entries[at].id;
    Erase(at);
    return id;
}

void GuidIdBimap::EraseId(std::uint32_t id)
{
    if (const std::uint32_t at = FindIdPosition(id); at != SlotIndex::None)
        Erase(at);
}

void GuidIdBimap::Erase(std::uint32_t position)
{
    // The last pair takes the place of the erased one.
    byGuid.Erase(position, GuidHashOf());
    byId.Erase(position, IdHashOf());
    if (position + 1 != entries.size())
        entries[position] = std::move(entries.back());
    entries.pop_back();
}

void GuidIdBimap::clear() noexcept
{
    Lurn::ReleaseRoom(entries);
    byGuid.Clear();
    byId.Clear();
}

void GuidIdBimap::Reserve(std::size_t count)
{
    byGuid.Reserve(count, GuidHashOf());
    byId.Reserve(count, IdHashOf());
    entries.reserve(count);
}

void GuidIdBimap::ShrinkToFit()
{
    entries.shrink_to_fit();
    byGuid.ShrinkToFit(GuidHashOf());
    byId.ShrinkToFit(IdHashOf());
}

void GuidIdBimap::swap(GuidIdBimap& other) noexcept
{
    entries.swap(other.entries);
    byGuid.Swap(other.byGuid);
    byId.Swap(other.byId);
}

bool ParentChildBimap::Insert(std::uint32_t parent, std::uint32_t child)
{
    if (FindPosition(child) != SlotIndex::None)
        return false;
    byChild.Reserve(links.size() + 1, HashOf());
    links.push_back({child, parent});
    byChild.Append(child, HashOf());
    return true;
}

std::uint32_t ParentChildBimap::FindPosition(std::uint32_t child) const
{
    return byChild.Find(child, [&](std::uint32_t at) { return links[at].child == child; });
}

std::optional<std::uint32_t> ParentChildBimap::FindParent(std::uint32_t child) const
{
    const std::uint32_t at = FindPosition(child);
    if (at == SlotIndex::None)
        return std::nullopt;
    return links[at].parent;
}

void ParentChildBimap::EraseChild(std::uint32_t child)
{
    const std::uint32_t at = FindPosition(child);
    if (at == SlotIndex::None)
        return;
    byChild.Erase(at, HashOf());
    links[at] = links.back();
    links.pop_back();
}

void ParentChildBimap::clear() noexcept
{
    Lurn::ReleaseRoom(links);
    byChild.Clear();
}

void ParentChildBimap::Reserve(std::size_t count)
{
    byChild.Reserve(count, HashOf());
    links.reserve(count);
}

void ParentChildBimap::ShrinkToFit()
{
    links.shrink_to_fit();
    byChild.ShrinkToFit(HashOf());
}

void ParentChildBimap::swap(ParentChildBimap& other) noexcept
{
    links.swap(other.links);
    byChild.Swap(other.byChild);
}

namespace Lurn {

namespace {

// The two files relative to the folder they share, so that the message
// shows what tells them apart and no device path.
std::string TwoFilesText(const fs::path& first, const fs::path& second)
{
    fs::path common;
    for (auto a = first.begin(), b = second.begin(); a != first.end() && b != second.end() && *a == *b; ++a, ++b)
        common /= *a;
    return first.lexically_relative(common).string() + " and " + second.lexically_relative(common).string();
}

} // namespace

std::optional<std::string> GuidFiles::Enter(GuidIdBimap& ids, const std::string& guid, std::uint32_t id,
                                            const fs::path& file)
{
    // An insertion that takes place had neither the GUID nor the id in the
    // map: no conflict. Otherwise the map is unchanged, and only a GUID that
    // names another object can conflict.
    const GuidKey key(guid);
    const bool inserted = ids.Insert(key, id);
    if (guid.empty())
        return std::nullopt;
    if (!inserted) {
        const auto known = ids.FindId(key);
        if (known && *known != id) {
            const auto first = files.Find(guid);
            // The map may hold a GUID that no object file gave: one that a
            // reference named.
            if (!first) {
                conflicted = true;
                return file.filename().string() + ": EntityId " + guid + " names another object already.";
            }
            if (*first != file.native()) {
                conflicted = true;
                return TwoFilesText(fs::path(std::string(*first)), file) + " have the same EntityId " + guid + ".";
            }
        }
    }
    // A GUID given again is listed again; the index keeps its first file.
    files.Note(guid, file.native());
    return std::nullopt;
}

void GuidFiles::Clear()
{
    files.Clear();
    conflicted = false;
}

} // namespace Lurn
