// Brings the association files of one object and one kind in line with the
// object model: files that still hold stay, the others go with their twins,
// the missing ones are written as pairs.

#include "Save/Associations.h"

#include "NumberScan.h"
#include "PathText.h"

#include "AmoProjectObjects.h"

#include <boost/filesystem/operations.hpp>
#include <pugixml.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

// Compared exactly, case included, with the user's name in Users(); a user listed here never
// becomes the target of an association.
const std::vector<std::string> ignoredUserNames{"Everyone"};

// The members of a typed element that are channel views, with their sort indexes.
template <class Target>
void ChannelViewMembers(const AmoTypedElement& element, std::vector<Target>& targets)
{
    for (std::size_t position = 0; position < element.GetSize(); ++position) {
        // The position only finds the member; its sort index is looked up by object id, so the two
        // need not agree. Null members and members of another type are passed over.
        auto member = element.GetObjectAt_ptr(position, AmoType::Any);
        if (member && member->GetType() == AmoType::ChannelView)
            targets.push_back({member, element.GetSortIndexByID(member->GetObjectID())});
    }
}

// True when the file went; a file that stays is logged.
bool RemoveAssociationFile(const fs::path& file, const Reporter& report)
{
    boost::system::error_code ec;
    // remove() also gives false, with no error set, when the file is already gone. That case is
    // logged without a reason and counts as not removed.
    if (fs::remove(file, ec))
        return true;
    report.Log(LogLevel::Error, "Failed to remove association file " + Quoted(file) + (ec ? ": " + ec.message() : ""));
    return false;
}

} // namespace

const std::vector<std::pair<Auth::User, std::shared_ptr<AmoUser>>>& AssociationWorker::Users()
{
    if (usersRead)
        return users;
    // Set before the lookups, so the list is built once per worker. If the object model has no
    // users container at that moment, the list stays empty and later calls do not try again.
    usersRead = true;
    auto root = dom->dom ? dom->dom->GetRoot_ptr() : nullptr;
    auto amoUsers = root ? root->GetUsers_ptr() : nullptr;
    if (!amoUsers)
        return users;
    for (const auto& [name, user] : dom->userManager.GetUsers(Auth::Project)) {
        // A user must be in "/EBO" and outside "/System", and must also exist by the same name in
        // the object model; otherwise no association to that user is required.
        if (!user.IsInGroup("/EBO") || user.IsInGroup("/System"))
            continue;
        if (std::find(ignoredUserNames.begin(), ignoredUserNames.end(), user.GetName()) != ignoredUserNames.end())
            continue;
        if (auto amoUser = amoUsers->GetObjectByName_ptr<AmoUser>(user.GetName()))
            users.emplace_back(user, amoUser);
    }
    return users;
}

std::vector<AssociationWorker::RequiredTarget>
AssociationWorker::RequiredTargets(const AssociationKind& kind, const IProjectSaver::AssociationData& record)
{
    std::vector<RequiredTarget> targets;
    const AmoObject& object = *record.object;
    AmoObjectMap* objects = Objects();
    const auto byId = [objects](std::uint32_t id) -> std::shared_ptr<const AmoObject> {
        return objects && id != AMO_INVALID_ID ? objects->GetObject_ptr(id) : nullptr;
    };
    const auto* view = dynamic_cast<const AmoChannelView*>(&object);
    // Targets added here carry the fixed sort index "5". It takes part in the comparison with
    // existing files, so a file for the same target with another sort index counts as outdated and
    // is replaced.
    const auto add = [&targets](std::shared_ptr<const AmoObject> target) {
        if (target)
            targets.push_back({std::move(target), "5"});
    };
    // The numbers are the kinds of the AssociationKinds() table. Those without a case here are
    // never chosen by GetAssociationKind, so they do not arrive. An empty result is meaningful:
    // the caller then removes the files that exist for this kind.
    switch (kind.kind) {
    case 1:
    case 2:
        if (const auto* element = dynamic_cast<const AmoTypedElement*>(&object))
            ChannelViewMembers(*element, targets);
        break;
    case 3:
        // A view that is not restricted to users needs no user associations, so the files left
        // from an earlier restriction go.
        if (view && view->userRestricted)
            for (const auto& [user, amoUser] : Users())
                if (view->rights.CheckRights(user, 7))
                    add(amoUser);
        break;
    case 4:
        if (view)
            add(std::dynamic_pointer_cast<const AmoChannel>(byId(view->channelId)));
        break;
    case 5:
        if (view)
            if (auto channel = std::dynamic_pointer_cast<const AmoChannel>(byId(view->channelId)))
                add(channel->device.lock());
        break;
    case 7:
        if (view)
            add(byId(view->timerChannelId));
        break;
    case 8: {
        // For "chv2trd:42" the text after the colon is "42", so the object with id 42 is the
        // target. GetAssociationKind accepts this kind only with a colon. With nothing or a
        // non-digit after it there is no target, and existing trade associations are removed.
        const std::string number = record.data.substr(record.data.find(':') + 1);
        if (!number.empty() && number[0] >= '0' && number[0] <= '9')
            if (const auto id = ScanNumber<std::uint32_t>(number))
                add(byId(*id));
        break;
    }
    case 9:
        if (const auto* user = dynamic_cast<const AmoUser*>(&object))
            for (std::uint32_t groupId : user->Groups())
                add(byId(groupId));
        break;
    default:
        break;
    }
    return targets;
}

// The result tells whether a file was written or removed. False therefore covers both "all was in
// order already" and the refusals, which are told apart only by the log.
bool AssociationWorker::UpdateAssociations(const IProjectSaver::AssociationData& record)
{
    const Reporter report(__func__);
    const std::string name = record.object ? record.object->GetName() : std::string();
    if (record.object)
        report.Log(LogLevel::Info, "Updating associations for " + AmoObject::GetNameFromType(record.object->GetType()) + " '" + name +
                        "' with data '" + record.data + "'.");
    // A null object gives kind 0 and returns below, so the dereference after that is reached only
    // with an object.
    const AssociationKind kind = GetAssociationKind(record);
    if (kind.kind == 0) {
        report.Log(LogLevel::Error, "No associations supported for object " + name + " with data '" + record.data + "'");
        return false;
    }
    const AmoObject& object = *record.object;
    const std::string id = std::to_string(object.GetObjectID());
    // A work list: each file that still holds takes its entry out, and what remains after the scan
    // is what has to be written.
    std::vector<RequiredTarget> required = RequiredTargets(kind, record);
    report.Log(LogLevel::Trace, "Number of required assocs: " + std::to_string(required.size()));

    bool changed = false;
    const std::string path = GetPath(object);
    const fs::path dir = Inside(fs::path(path) / kind.folder);
    boost::system::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec) && !fs::is_empty(dir, ec)) {
        // The object's own end in a file is recognised by this GUID. Without it the far end could
        // not be told from the own one, so nothing is touched.
        const std::string guid = FindGuidById(object.GetObjectID());
        if (guid.empty()) {
            report.Log(LogLevel::Error, "GUID not found for object " + name + " (" + id + ").");
            return false;
        }
        report.Log(LogLevel::Trace, "Checking for existing assocs, self = " + guid);
        for (const fs::path& file : AssociationFilesIn(dir, false)) {
            pugi::xml_document document;
            if (!LoadAssociationFile(file, document, report)) {
                // An unreadable file cannot show which target it stands for, so it goes; if the
                // target is still required, its entry stays in the list and a new pair is written.
                // The call stands left of "||" so that it runs even when changed is already true.
                changed = RemoveAssociationFile(file, report) || changed;
                continue;
            }
            pugi::xml_node far;
            for (const auto& end : document.child("Association").children("End"))
                if (!far && guid != end.attribute("uid").value())
                    far = end;
            if (!far)
                continue;
            const std::uint32_t tid = FindIdByGuid(far.attribute("uid").value());
            const std::string sortIndex = far.attribute("sortindex").value();
            // Both the target and the sort index must agree. If a view moves from sort index "2"
            // to "3", its old file finds no match and is deleted with its twin, and the entry with
            // "3" is written anew below.
            auto match = std::find_if(required.begin(), required.end(), [&](const RequiredTarget& t) {
                return t.target->GetObjectID() == tid && t.sortIndex == sortIndex;
            });
            if (match != required.end()) {
                report.Log(LogLevel::Trace, "Assoc from " + id + " to " + std::to_string(tid) + " should be kept.");
                required.erase(match);
                continue;
            }
            report.Log(LogLevel::Trace, "Assoc from " + id + " to " + std::to_string(tid) + " with sort index '" + sortIndex +
                            "' is no longer required, deleting.");
            // Own file first, twin second: if the own file cannot be removed, the twin must stay
            // too, or one half would be left alone.
            if (!RemoveAssociationFile(file, report))
                continue; // the pair stays whole
            changed = true;
            AmoObjectMap* objects = Objects();
            // The twin lies in the other folder of the kind, below the far object, and names this
            // object's GUID as one of its ends.
            if (auto other = tid && objects ? objects->GetObject_ptr(tid) : nullptr) {
                const fs::path twinDir = Inside(fs::path(GetPath(*other)) / kind.otherFolder);
                if (!twinDir.empty())
                    DeleteAssociationByUidAt(twinDir, guid);
            }
        }
    }
    report.Log(LogLevel::Trace, "Number of assocs that need to be created: " + std::to_string(required.size()));
    if (required.empty())
        return changed;

    const Reporter write("WriteAssocs");
    write.Log(LogLevel::Trace, "Creating associations for " + AmoObject::GetNameFromType(object.GetType()) + " '" + name +
                    "' with uaid '" + kind.uaid + "'.");
    if (path.empty()) {
        write.Log(LogLevel::Warning, "Object " + name + " (" + id + ") has no file in the project; no associations written.");
        return changed;
    }
    for (const RequiredTarget& target : required) {
        const std::string targetId = std::to_string(target.target->GetObjectID());
        // Both files of a pair are built from the paths of the two objects, so a target without a
        // path is skipped while the others are still written.
        if (GetPath(*target.target).empty()) {
            write.Log(LogLevel::Warning, "Object " + targetId + " has no file in the project; no association from " + id + " to it.");
            continue;
        }
        write.Log(LogLevel::Trace, "Writing assoc from " + id + " to " + targetId + " with sort index '" + target.sortIndex + "'.");
        changed = WriteAssociation(kind, object, *target.target, target.sortIndex) || changed;
    }
    return changed;
}

} // namespace Lurn::Ebo
