/*
 * Makes new project files, folders and id-map entries and notes each one, so that the destructor
 * can take them back. AddObjectFile runs the steps in order: map entries, folder, file. A step
 * that fails returns false and undoes nothing itself; the undoing waits for the destructor, which
 * does nothing after Keep.
 */
#include "Save/Creation.h"

#include "Core/Report.h"
#include "Save/DomWorker.h"
#include "PathText.h"
#include "TempFile.h"

#include "AmoObject.h"

#include <boost/filesystem/operations.hpp>
#include <sstream>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

Creation::~Creation()
{
    if (kept)
        return;
    // With an error code, remove does not throw out of the destructor, and one failed removal does
    // not stop the rest.
    boost::system::error_code ec;
    for (const fs::path& file : files)
        fs::remove(file, ec);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        fs::remove(*folder, ec); // only when empty
    const ProjectMapsLock::Rebuild change(dom.mapsLock);
    for (const std::string& guid : guids)
        dom.guidIdMap.EraseGuid(guid);
    for (const std::uint32_t child : children)
        dom.parentChildMap.EraseChild(child);
}

bool Creation::Register(const std::string& guid, std::uint32_t id, std::uint32_t parentId)
{
    const ProjectMapsLock::Rebuild change(dom.mapsLock);
    // The map refuses a GUID or an id that it holds already.
    if (!dom.guidIdMap.Insert(guid, id))
        return false;
    guids.push_back(guid);
    // Only a link made here is noted. Otherwise the rollback would cut a child from the parent it
    // had before.
    if (dom.parentChildMap.Insert(parentId, id))
        children.push_back(id);
    return true;
}

bool Creation::AddObjectFile(const std::string& guid, const AmoObject& object, std::uint32_t parentId,
                             const pugi::xml_document& document, const fs::path& folder, const char* indent)
{
    if (!Register(guid, object.GetObjectID(), parentId)) {
        report.Log(LogLevel::Error, "Failed to get path to file for object " + object.GetName());
        return false;
    }
    return MakeDirectories(folder) && Write(document, folder / ("$" + guid + ".xml"), indent);
}

bool Creation::MakeDirectories(const fs::path& folder)
{
    if (!DomWorker(dom).IsInside(folder)) {
        report.Log(LogLevel::Error, "Refused to make a folder outside the project: " + Quoted(folder));
        return false;
    }
    std::vector<fs::path> missing;
    // Climbs to the first folder that exists: for /p/a/b with only /p present the list is /p/a/b,
    // /p/a, and the loop below makes them from the back.
    for (fs::path at = folder; !at.empty() && !fs::exists(at); at = at.parent_path())
        missing.push_back(at);
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        fs::create_directory(*at);
        // Noted before the permissions are set, so that the folder is removed again if that call
        // throws.
        folders.push_back(*at);
        fs::permissions(*at, fs::owner_all); // like the rest of the project
    }
    return true;
}

bool Creation::Write(const pugi::xml_document& document, const fs::path& file, const char* indent)
{
    std::ostringstream text;
    document.save(text, indent, pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // The project holds password hashes: its files are the owner's only.
    if (!DomWorker(dom).IsInside(file) || fs::exists(file) || !ReplaceFileContent(file, text.str(), 0600)) {
        report.Log(LogLevel::Error, "Failed to write file " + Quoted(file));
        return false;
    }
    files.push_back(file);
    return true;
}

} // namespace Lurn::Ebo
