#include "Save/EboFileDeleter.h"

#include "PathText.h"
#include "Save/RemovalPlan.h"

#include <boost/filesystem/operations.hpp>
#include <pugixml.hpp>
#include <algorithm>
#include <set>
#include <string_view>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

bool IsObjectFile(const fs::directory_entry& entry)
{
    boost::system::error_code ec;
    return fs::is_regular_file(entry.symlink_status(ec)) && entry.path().extension() == ".xml";
}

// An association file with one of the GUIDs at an end.
bool IsAssociationNaming(const fs::directory_entry& entry, const std::set<std::string, std::less<>>& guids)
{
    boost::system::error_code ec;
    if (guids.empty() || entry.path().extension() != ".assoc" || !fs::is_regular_file(entry.symlink_status(ec)))
        return false;
    pugi::xml_document document;
    if (!document.load_file(entry.path().c_str()))
        return false;
    for (const auto& end : document.child("Association").children("End"))
        if (guids.count(std::string_view(end.attribute("uid").value())))
            return true;
    return false;
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first text or attribute value below the node that is one of names.
std::string NamedIn(const pugi::xml_node& node, const std::set<std::string, std::less<>>& names)
{
    for (const auto& attribute : node.attributes())
        if (auto found = names.find(Trimmed(attribute.value())); found != names.end())
            return *found;
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (auto found = names.find(Trimmed(child.value())); found != names.end())
                return *found;
        } else if (std::string named = NamedIn(child, names); !named.empty()) {
            return named;
        }
    }
    return {};
}

} // namespace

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
    RemovalPlan plan;
    const std::vector<ObjectFile> files = PlanFileRemoval(object, folder, plan);
    const bool removed = plan.RemoveAll(report) == RemovalPlan::Outcome::Removed;
    ForgetRemoved(files);
    if (!removed)
        return false;
    fs::path file = folder;
    file += ".xml";
    if (!files.empty() && files.back().path == file)
        return true;
    report.Log(LogLevel::Warning, "File not found for " + described + " with GUID " + guid);
    return false;
}

std::vector<EboFileDeleter::ObjectFile> EboFileDeleter::PlanFileRemoval(const AmoObject& object, const fs::path& folder,
                                                                        RemovalPlan& plan) const
{
    const Reporter report("DeleteAllFilesOf");
    std::vector<ObjectFile> files;
    boost::system::error_code ec;
    if (fs::is_directory(fs::symlink_status(folder, ec))) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!IsObjectFile(*it))
                continue;
            // "$" + GUID + ".xml"; a name without anything before the
            // extension names no object.
            const std::string stem = it->path().stem().string();
            if (stem.empty())
                report.Log(LogLevel::Warning, "File " + Quoted(it->path()) + " names no object; it goes with the folder.");
            else
                files.push_back({stem.substr(1), it->path()});
        }
        plan.AddFolder(folder);
    }
    fs::path file = folder;
    file += ".xml";
    if (fs::is_regular_file(fs::symlink_status(file, ec))) {
        plan.AddFile(file);
        files.push_back({FindGuidById(object.GetObjectID()), file});
    }
    return files;
}

std::vector<std::string> EboFileDeleter::ReferencesTo(const std::vector<ObjectFile>& files, RemovalPlan& plan) const
{
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> guids;
    for (const ObjectFile& file : files) {
        if (file.guid.empty())
            continue;
        names.insert(file.guid);
        guids.insert(file.guid);
        if (std::string urn = UrnById(FindIdByGuid(file.guid)); !urn.empty())
            names.insert(std::move(urn));
    }
    std::vector<fs::path> kept;
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(Root(), ec), end; !ec && it != end; it.increment(ec)) {
        if (plan.Holds(it->path()))
            continue;
        if (IsObjectFile(*it))
            kept.push_back(it->path());
        else if (IsAssociationNaming(*it, guids))
            plan.AddFile(it->path());
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> references;
    for (const fs::path& path : kept) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str()))
            continue;
        if (std::string named = NamedIn(document, names); !named.empty())
            references.push_back(Quoted(Relative(path)) + " names " + named);
    }
    return references;
}

void EboFileDeleter::ForgetRemoved(const std::vector<ObjectFile>& files) const
{
    for (const ObjectFile& file : files) {
        boost::system::error_code ec;
        if (!fs::exists(fs::symlink_status(file.path, ec)))
            RemoveFromBiMaps(file.guid);
    }
}

void EboFileDeleter::RemoveFromBiMaps(const std::string& guid) const
{
    const ProjectMapsLock::Rebuild change(dom->mapsLock);
    const auto id = dom->guidIdMap.EraseGuid(guid);
    if (id && *id != 0)
        dom->parentChildMap.EraseChild(*id);
}

} // namespace Lurn::Ebo
