#include "Save/EboFileDeleter.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

bool EboFileDeleter::DeleteAllFilesOf(const AmoObject& object) const
{
    const Reporter report(__func__);
    const std::string described = Describe(object);
    const std::string guid = FindGuidById(object.GetObjectID());
    if (guid.empty()) {
        report.Log(LogLevel::Info, described + " is not part of the EBO project.");
        return true;
    }
    const fs::path folder = DeletableFolder(object);
    if (folder.empty()) {
        report.Log(LogLevel::Warning, "Files of " + described + " with GUID " + guid + " are not deleted: it has no place of its own in the project.");
        return false;
    }
    report.Log(LogLevel::Info, "Deleting all files of " + described + " with GUID " + guid);
    boost::system::error_code ec;
    if (fs::is_directory(folder, ec)) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            boost::system::error_code statusError;
            if (fs::is_regular_file(it->symlink_status(statusError)) && it->path().extension() == ".xml")
                RemoveFromBiMaps(it->path().stem().string().substr(1));
        }
        fs::remove_all(folder);
    }
    fs::path file = folder;
    file += ".xml";
    if (fs::is_regular_file(fs::symlink_status(file, ec))) {
        RemoveFromBiMaps(guid);
        fs::remove(file);
        return true;
    }
    report.Log(LogLevel::Warning, "File not found for " + described + " with GUID " + guid);
    return false;
}

void EboFileDeleter::RemoveFromBiMaps(const std::string& guid) const
{
    const ProjectMapsLock::Rebuild change(dom->mapsLock);
    auto& guids = dom->guidIdMap.left;
    const auto found = guids.find(guid);
    if (found == guids.end())
        return;
    const std::uint32_t id = found->second;
    guids.erase(found);
    if (id != 0)
        dom->parentChildMap.right.erase(id);
}

} // namespace Lurn::Ebo
