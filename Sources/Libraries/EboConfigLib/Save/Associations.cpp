/*
 * Reads, writes and removes the association files that link two objects of a project. An
 * association is a pair of files with one uid, one below each object, in the two folders that the
 * table of kinds names. Writing builds both files from the objects' paths and takes the first back
 * if the second fails. Deleting an object first collects its files and their twins in a
 * RemovalPlan, then removes them together. Paths taken from hrefs pass through Inside(), and an
 * empty result means a place outside the project.
 */
#include "Save/Associations.h"

#include "Core/EboProjectSettings.h"
#include "NonEmptyDirectory.h"
#include "NumberScan.h"
#include "PathText.h"
#include "Save/RemovalPlan.h"
#include "TempFile.h"

#include "AmoProjectObjects.h"
#include "EscapeXml.h"

#include <boost/filesystem/operations.hpp>
#include <pugixml.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

std::string UidOfHref(const std::string& href)
{
    // The last '$' counts, because a path can hold several: "a/$12/b/$34" gives "34". Without a
    // '$' the uid is empty.
    const auto dollar = href.rfind('$');
    return dollar == std::string::npos ? std::string() : href.substr(dollar + 1);
}

} // namespace

std::vector<fs::path> AssociationFilesIn(const fs::path& dir, bool recursive)
{
    // The paths are gathered before anything is done with them, so callers can delete files
    // without disturbing a running directory iterator. A folder that is missing or cannot be read
    // gives an empty list, and an error on the way gives the files found so far, without a
    // message.
    std::vector<fs::path> files;
    boost::system::error_code ec;
    const auto add = [&files](const fs::directory_entry& entry) {
        boost::system::error_code statusError;
        // status() follows links, so a link to a regular file counts as well. An entry whose
        // status cannot be read is left out and does not stop the listing.
        if (fs::is_regular_file(entry.status(statusError)) && entry.path().extension() == ".assoc")
            files.push_back(entry.path());
    };
    if (recursive)
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            add(*it);
    else
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            add(*it);
    return files;
}

// Only logs and reports the failure; what becomes of an unreadable file is the caller's choice,
// and callers differ: the update removes it, the removal plan keeps it listed but looks for no
// twin.
bool LoadAssociationFile(const fs::path& path, pugi::xml_document& document, const Reporter& report)
{
    const auto parsed = document.load_file(path.c_str());
    if (!parsed)
        report.Log(LogLevel::Warning, "Failed to parse " + Quoted(path) + ": " + parsed.description());
    return static_cast<bool>(parsed);
}

const std::vector<AssociationKind>& AssociationKinds()
{
    // A row holds the number, the owning type, the uaid, the folder below the owning object and
    // the folder below the far one. For "u2cv" the channel view's file lies in its "users" folder
    // and the twin in the user's "channelviews" folder. The uaid must stay unique, since the
    // removal finds the row by it. Rows that GetAssociationKind never chooses are still needed
    // there.
    static const std::vector<AssociationKind> kinds{
        {4, AmoType::ChannelView, "cv2c", "channels", "channelviews"},
        {5, AmoType::ChannelView, "cv2pdc", "devices", "channelviews"},
        {7, AmoType::ChannelView, "cv2ftc", "functiontimerchannels", "channelviewtrigger"},
        {6, AmoType::ChannelView, "cm2cv", "channelmappings", "channelviews"},
        {8, AmoType::ChannelView, "tr2cv", "trades", "tradechannelviews"},
        {3, AmoType::ChannelView, "u2cv", "users", "channelviews"},
        {1, AmoType::TypedElement, "l2cv", "locationchannelviews", "locations"},
        {2, AmoType::TypedElement, "p2cv", "profilechannelviews", "profiles"},
        {9, AmoType::User, "u2g", "groups", "users"},
        {10, AmoType::User, "pd2acp", "applychangedpassword", "applychangedpassword"},
        {11, AmoType::User, "r2u", "rights", "users"},
        {12, AmoType::TypedElement, "r2p", "rights", "profiles"},
    };
    return kinds;
}

AssociationKind GetAssociationKind(const IProjectSaver::AssociationData& record)
{
    if (!record.object)
        return {};
    const AmoObject& object = *record.object;
    const auto colon = record.data.find(':');
    // Without a colon the whole text is the prefix, so "chv2usr" and "chv2usr:7" choose the same
    // kind. Only "chv2trd" insists on the colon, because its target is named after it.
    const std::string prefix = record.data.substr(0, colon);
    const auto* element = dynamic_cast<const AmoTypedElement*>(&object);
    const bool view = object.IsTypeOf(AmoType::ChannelView);
    unsigned kind = 0;
    // Locations and profiles share one object type, so the element's own type text decides between
    // them. A prefix that does not fit its object leaves kind at 0, which no row has, and the
    // caller gets an empty row.
    if (prefix == "loc2chv" && element && element->type == "Location")
        kind = 1;
    else if (prefix == "prf2chv" && element && element->type == "Profile")
        kind = 2;
    else if (prefix == "chv2usr" && view)
        kind = 3;
    else if (prefix == "chv2chn" && view)
        kind = 4;
    else if (prefix == "chv2dev" && view)
        kind = 5;
    else if (prefix == "chv2ftc" && view)
        kind = 7;
    else if (prefix == "chv2trd" && view && colon != std::string::npos)
        kind = 8;
    else if (prefix == "usr2grp" && object.IsTypeOf(AmoType::User))
        kind = 9;
    for (const auto& row : AssociationKinds())
        if (row.kind == kind)
            return row;
    return {};
}

std::string AssociationCat(const AmoObject& object)
{
    switch (object.GetType()) {
    case AmoType::Group:
        return "usergroup";
    case AmoType::Channel:
        return "channel";
    case AmoType::User:
        return "user";
    case AmoType::Device:
        return "device";
    case AmoType::ChannelView:
        return "channelview";
    case AmoType::TypedElement:
        return "typedelement";
    default:
        return {};
    }
}

// The parameters are moved from, so selfurl is built from the members through "this->"; first and
// uid must therefore be initialised, that is declared, before selfurl. With href "a/$12", folder
// "users" and uid "9" it becomes "a/$12/users/$9".
AssociationFile::AssociationFile(const std::string& folder, std::string uaid, std::string uid, AssociationEnd first,
                                 AssociationEnd second)
    : first(std::move(first)), second(std::move(second)), uaid(std::move(uaid)), uid(std::move(uid)),
      selfurl(this->first.href + "/" + folder + "/$" + this->uid)
{
}

std::string AssociationFile::Text(const std::string& namespaceUri) const
{
    const auto attr = [](const char* name, const std::string& value) {
        return std::string(" ") + name + "=\"" + EscapeStringXml(value) + "\"";
    };
    // The uid of an end is taken from its href and not passed in, so an object's path has to end
    // in '$' and its GUID. The lookups by uid elsewhere in this code compare against this
    // attribute.
    const auto end = [&attr](const AssociationEnd& e) {
        return "  <End" + attr("href", e.href) + attr("cat", e.cat) + attr("uid", UidOfHref(e.href)) +
               attr("sortindex", e.sortindex) + " />\n";
    };
    return "<Association" + attr("uaid", uaid) + attr("uid", uid) + attr("selfurl", selfurl) +
           attr("removable", "true") + attr("xmlns", namespaceUri) + ">\n" + end(first) + end(second) +
           "</Association>";
}

bool AssociationWorker::WriteAssociationFile(const AssociationFile& file) const
{
    const Reporter report(__func__);
    // The folder comes from selfurl without its last part: "a/$12/users/$9" gives "a/$12/users",
    // and the file there is "$9.assoc". The check precedes create_directories, so a refused path
    // leaves no folders behind.
    const fs::path dir = Inside(fs::path(file.selfurl).parent_path());
    if (dir.empty()) {
        report.Log(LogLevel::Warning, "Association path outside the project: " + Quoted(file.selfurl));
        return false;
    }
    const fs::path path = dir / ("$" + file.uid + ".assoc");
    boost::system::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        report.Log(LogLevel::Error, "Failed to write association file " + Quoted(path) + ": " + ec.message());
        return false;
    }
    // Written whole through a temporary file; the project is its owner's only.
    if (!ReplaceFileContent(path, file.Text(ProjectNamespace()), 0600)) {
        report.Log(LogLevel::Error, "Failed to write association file " + Quoted(path));
        return false;
    }
    return true;
}

bool AssociationWorker::WriteAssociation(const AssociationKind& kind, const AmoObject& object,
                                         const AmoObject& target, const std::string& sortIndex) const
{
    const std::string uid = EboProjectSettings::NewGuid();
    // Only the far end carries the sort index, in both files of the pair. UpdateAssociations reads
    // it back from that end when it decides whether a file still holds.
    const AssociationEnd own{GetPath(object), AssociationCat(object), ""};
    const AssociationEnd far{GetPath(target), AssociationCat(target), sortIndex};
    const AssociationFile first(kind.folder, kind.uaid, uid, own, far);
    if (!WriteAssociationFile(first))
        return false;
    // The twin has the same uid with the ends swapped; since the file's place derives from the
    // first end, it lands below the target.
    if (WriteAssociationFile(AssociationFile(kind.otherFolder, kind.uaid, uid, far, own)))
        return true;
    // Half a pair must not remain. selfurl plus ".assoc" is the same path that
    // WriteAssociationFile used for the first file.
    const fs::path written = Inside(first.selfurl + ".assoc");
    boost::system::error_code ec;
    if (!fs::remove(written, ec) || ec)
        Reporter(__func__).Log(LogLevel::Error, "Failed to remove the half-written association " + Quoted(written));
    return false;
}

std::vector<fs::path> AssociationWorker::AssociationsByUidAt(const fs::path& dir, const std::string& uid,
                                                             const RemovalPlan* planned) const
{
    const Reporter report("DeleteAssociationByUidAt");
    std::vector<fs::path> marked;
    if (!IsNonEmptyDirectory(dir)) {
        report.Log(LogLevel::Error, "invalid or empty association directory: " + dir.string());
        return marked;
    }
    for (const fs::path& path : AssociationFilesIn(dir, false)) {
        // Files already planned are passed over so that two associations between the same objects
        // find two different twins: the first search marks one, the second skips it and goes on to
        // the other.
        if (planned && planned->Holds(path))
            continue;
        pugi::xml_document document;
        if (!LoadAssociationFile(path, document, report)) {
            // An unreadable file is marked too, and the search goes on, as it cannot be the proven
            // match.
            marked.push_back(path);
            continue;
        }
        bool names = false;
        for (const auto& end : document.child("Association").children("End"))
            names = names || uid == end.attribute("uid").value();
        if (names) {
            marked.push_back(path);
            // One readable file at most is marked per call, the first in the listing's order that
            // names the uid.
            break;
        }
    }
    return marked;
}

void AssociationWorker::DeleteAssociationByUidAt(const fs::path& dir, const std::string& uid) const
{
    const Reporter report(__func__);
    // The list is complete before the first removal, and a file that cannot be removed is logged
    // without keeping the others from being tried.
    for (const fs::path& path : AssociationsByUidAt(dir, uid)) {
        boost::system::error_code ec;
        if (!fs::remove(path, ec))
            report.Log(LogLevel::Error, "error deleting association: " + path.string() + (ec ? ": " + ec.message() : ""));
    }
}

void AssociationWorker::PlanAssociationRemoval(const AmoObject& object, const fs::path& dir, RemovalPlan& plan) const
{
    const Reporter report("DeleteAllAssociations");
    const std::string guid = FindGuidById(object.GetObjectID());
    for (const fs::path& path : AssociationFilesIn(dir, true)) {
        // Planned before it is parsed, so an unreadable file goes as well; only its twin cannot be
        // looked up.
        plan.AddFile(path);
        pugi::xml_document document;
        if (!LoadAssociationFile(path, document, report))
            continue;
        // The file's owner is the object whose folder holds the file's
        // folder: the deleted object itself or one of its children.
        const fs::path folder = path.parent_path();
        const std::string ownerName = folder.parent_path().filename().string();
        // Drops the leading '$': for "a/$12/users/$9.assoc" the folder is "users", its parent
        // "$12" and the owner "12". The check for empty is needed because substr(1) throws on an
        // empty string.
        const std::string owner = ownerName.empty() ? std::string() : ownerName.substr(1);
        const auto root = document.child("Association");
        const std::string uaid = root.attribute("uaid").value();
        for (const auto& end : root.children("End")) {
            const std::string uid = end.attribute("uid").value();
            // Neither the owner nor the deleted object is the far end. When a child's association
            // points to the deleted object, the twin lies below the same folder and the recursive
            // listing finds it by itself.
            if (uid == owner || uid == guid)
                continue;
            const AssociationKind* row = nullptr;
            for (const auto& kind : AssociationKinds())
                if (kind.uaid == uaid)
                    row = &kind;
            if (!row) {
                report.Log(LogLevel::Warning, "Target association subdirectory not found for object " + uid + " with type " +
                                AmoObject::GetNameFromType(object.GetType()) + " and uaid " + uaid);
                continue;
            }
            // The twin lies in the kind's other folder; a file in neither
            // folder of its kind is placed by the deleted object's type.
            const std::string here = folder.filename().string();
            // A "u2cv" file in "users" has its twin in "channelviews" below the far object, and
            // the other way round. The folder name decides first; the object's type counts only
            // when the name fits neither.
            const bool ownSide = here == row->folder ||
                                 (here != row->otherFolder && object.GetType() == row->owningType);
            const std::string twinFolder = ownSide ? row->otherFolder : row->folder;
            // The href is text read from the file, so the place it names is checked before any
            // file there is added to the plan.
            const fs::path twinDir = Inside(fs::path(end.attribute("href").value()) / twinFolder);
            if (twinDir.empty())
                report.Log(LogLevel::Warning, "Association " + Quoted(path) + " names a place outside the project; its twin stays.");
            else
                for (const fs::path& twin : AssociationsByUidAt(twinDir, owner, &plan))
                    plan.AddFile(twin);
            break;
        }
    }
}

bool AssociationWorker::DeleteAllAssociations(const AmoObject& object) const
{
    const Reporter report(__func__);
    const std::string guid = FindGuidById(object.GetObjectID());
    // Without a GUID there is nothing to look for, which counts as success, unlike the missing
    // folder below.
    if (guid.empty()) {
        report.Log(LogLevel::Info, Describe(object) + " has no associations.");
        return true;
    }
    const fs::path dir = DeletableFolder(object);
    if (dir.empty()) {
        report.Log(LogLevel::Warning, "No folder of its own for " + Describe(object) + " with GUID " + guid);
        return false;
    }
    boost::system::error_code ec;
    if (fs::is_directory(dir, ec)) {
        report.Log(LogLevel::Info, "Deleting all associations from " + Describe(object) + " with GUID " + guid);
        RemovalPlan plan;
        // The whole plan is made before anything is removed, because finding a twin means reading
        // files that a removal under way could already have taken.
        PlanAssociationRemoval(object, dir, plan);
        return plan.RemoveAll(report) == RemovalPlan::Outcome::Removed;
    }
    fs::path file = dir;
    // "+=" extends the last name, so "a/$12" becomes "a/$12.xml", where "/=" would add a path
    // component. An object with this file but no folder has no associations and succeeds; with
    // neither, the result is false.
    file += ".xml";
    if (fs::is_regular_file(file, ec)) {
        report.Log(LogLevel::Info, Describe(object) + " has no associations.");
        return true;
    }
    report.Log(LogLevel::Warning, "File not found for " + Describe(object) + " with GUID " + guid);
    return false;
}

} // namespace Lurn::Ebo
