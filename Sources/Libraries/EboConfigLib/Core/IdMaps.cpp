#include "Core/IdMaps.h"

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
            const auto first = FirstFile(guid);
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
    entered.push_back({Keep(guid), Keep(file.native())});
    return std::nullopt;
}

std::optional<std::string_view> GuidFiles::FirstFile(std::string_view guid)
{
    for (; indexed < entered.size(); ++indexed)
        firsts.try_emplace(entered[indexed].guid, entered[indexed].file);
    const auto first = firsts.find(guid);
    if (first == firsts.end())
        return std::nullopt;
    return first->second;
}

std::string_view GuidFiles::Keep(std::string_view text)
{
    char* copy = static_cast<char*>(texts.allocate(text.size(), 1));
    std::copy(text.begin(), text.end(), copy);
    return {copy, text.size()};
}

void GuidFiles::Clear()
{
    // The index lets go of its nodes and buckets before their memory goes.
    firsts = decltype(firsts)(&texts);
    indexed = 0;
    entered = {};
    texts.release();
    conflicted = false;
}

} // namespace Lurn
