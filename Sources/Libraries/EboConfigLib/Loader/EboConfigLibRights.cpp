// The project's rights: each right file and its associations with users and
// user groups are checked; nothing reaches the object model.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/WalkSupport.h"

#include <boost/filesystem/operations.hpp>

namespace Lurn {

namespace {

// What differs between a right's user and group associations.
struct HolderKind {
    const char* method;
    const char* cat;
    const char* wrongKind;
    const char* missing;
};

constexpr HolderKind USER_HOLDER{"AddRightsToUser", "user", "User-Right association not found in ",
                                 "User not found with ID "};
constexpr HolderKind GROUP_HOLDER{"AddRightsToGroup", "usergroup", "Group-Right association not found in ",
                                  "Group not found with ID "};

template <class Records>
bool CheckRightHolders(EboConfigLib& config, const IXmlFileLoader& folder, const HolderKind& kind,
                       const Records& records)
{
    return Walk::GuardFilesystem(config, kind.method, [&] {
        return Walk::ForEachAssociation(config, folder, kind.method, [&](const auto& file, const auto& ends) {
            const EboConfigLib::AssociationEntry* holder = nullptr;
            if (ends[0].cat == kind.cat && ends[1].cat == "right")
                holder = &ends[0];
            else if (ends[1].cat == kind.cat && ends[0].cat == "right")
                holder = &ends[1];
            std::string problem;
            if (!holder)
                problem = kind.wrongKind + file.Path().string();
            else if (records.find(holder->uid) == records.end())
                problem = kind.missing + holder->uid;
            if (problem.empty())
                return true;
            LURN_LOG_AS(LogLevel::Error, problem, kind.method);
            config.AddMessageToContainer(problem, false);
            return false;
        });
    });
}

} // namespace

bool EboConfigLib::ProcessRights(const IXmlFileLoader& folder)
{
    return Walk::GuardFilesystem(
        *this, "ProcessRights",
        [&] {
            return Walk::ForEachFile(folder, "ProcessRights", [&](const FileIterator& file) { return ProcessRight(file); });
        },
        true);
}

bool EboConfigLib::ProcessRight(const FileIterator& file)
{
    const auto document = Walk::LoadFile(*this, file, "ProcessRight");
    if (!document)
        return false;
    const std::string fileName = Walk::FileName(file);
    const auto root = document->child(Processor::tagRight);
    if (!root) {
        LURN_REPORT(fileName + " has an empty configuration!");
        return false;
    }
    if (std::string_view(root.child_value(Processor::tagEntityId)).empty()) {
        LURN_REPORT(fileName + ": EntityID is empty!");
        return false;
    }
    if (GetValueFromXml(root, Processor::tagLogicalName, false).empty()) {
        LURN_REPORT(fileName + ": LogicalName is empty!");
        return false;
    }
    return Walk::GuardFilesystem(*this, "ProcessRight", [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        if (!boost::filesystem::exists(folder))
            return true;
        if (auto users = file.Directory(folder / "users"); users && !AddRightsToUser(*users))
            return false;
        if (auto groups = file.Directory(folder / "groups"); groups && !AddRightsToGroup(*groups))
            return false;
        return true;
    });
}

bool EboConfigLib::AddRightsToUser(const IXmlFileLoader& folder)
{
    return CheckRightHolders(*this, folder, USER_HOLDER, eboUsers);
}

bool EboConfigLib::AddRightsToGroup(const IXmlFileLoader& folder)
{
    return CheckRightHolders(*this, folder, GROUP_HOLDER, eboGroups);
}

} // namespace Lurn
