#include "Lifecycle/IdMaps.h"

#include <algorithm>

namespace fs = boost::filesystem;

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
    const bool inserted = ids.insert(GuidIdBimap::value_type(guid, id)).second;
    if (guid.empty())
        return std::nullopt;
    if (!inserted) {
        const auto known = ids.left.find(guid);
        if (known != ids.left.end() && known->second != id) {
            const auto first = files.find(guid);
            // The map may hold a GUID that no object file gave: one that a
            // reference named.
            if (first == files.end()) {
                conflicted = true;
                return file.filename().string() + ": EntityId " + guid + " names another object already.";
            }
            if (first->second != file.native()) {
                conflicted = true;
                return TwoFilesText(fs::path(std::string(first->second)), file) + " have the same EntityId " + guid +
                       ".";
            }
        }
    }
    // One lookup: the key is kept first (a GUID given again leaves a few
    // bytes of the arena unused until the load ends).
    if (const auto [entry, added] = files.try_emplace(Keep(guid)); added)
        entry->second = Keep(file.native());
    return std::nullopt;
}

std::string_view GuidFiles::Keep(std::string_view text)
{
    char* copy = static_cast<char*>(texts.allocate(text.size(), 1));
    std::copy(text.begin(), text.end(), copy);
    return {copy, text.size()};
}

void GuidFiles::Clear()
{
    // The map lets go of its nodes and buckets before their memory goes.
    files = Files(&texts);
    texts.release();
    conflicted = false;
}

} // namespace Lurn
