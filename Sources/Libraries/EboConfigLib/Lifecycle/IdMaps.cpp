#include "Lifecycle/IdMaps.h"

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
            if (first->second != file) {
                conflicted = true;
                return TwoFilesText(first->second, file) + " have the same EntityId " + guid + ".";
            }
        }
    }
    files.try_emplace(guid, file);
    return std::nullopt;
}

void GuidFiles::Clear()
{
    files.clear();
    conflicted = false;
}

} // namespace Lurn
