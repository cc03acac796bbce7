// The project's rights: each right file and its associations with users and
// user groups are checked; nothing reaches the object model.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include <boost/filesystem/operations.hpp>

namespace Lurn {

namespace {

// What differs between a right's user and group associations.
struct HolderKind {
    const char* cat;
    const char* wrongKind;
    const char* missing;
};

constexpr HolderKind USER_HOLDER{"user", "User-Right association not found in ", "User not found with ID "};
constexpr HolderKind GROUP_HOLDER{"usergroup", "Group-Right association not found in ", "Group not found with ID "};

template <class Records>
bool CheckRightHolders(EboConfigLib& config, const Reporter& report, const IXmlFileLoader& folder,
                       const HolderKind& kind, const Records& records)
{
    return Walk::GuardFilesystem(report, [&] {
        return Walk::ForEachAssociation(config, folder, report, [&](const auto& file, const auto& ends) {
            const AssociationEntry* holder = nullptr;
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
            report.Error(problem);
            return false;
        });
    });
}

} // namespace

bool EboConfigLib::ProcessRights(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(
        report,
        [&] { return Walk::ForEachFile(folder, report, [&](const FileIterator& file) { return ProcessRight(file); }); },
        true);
}

bool EboConfigLib::ProcessRight(const FileIterator& file)
{
    const Reporter report(__func__, errorContainer);
    if (!Walk::Open(*this, file, report, Walk::ConfigurationOpening(Processor::tagRight, file)))
        return false;
    return Walk::GuardFilesystem(report, [&] {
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
    return CheckRightHolders(*this, Reporter(__func__, errorContainer), folder, USER_HOLDER, userWalk.eboUsers);
}

bool EboConfigLib::AddRightsToGroup(const IXmlFileLoader& folder)
{
    return CheckRightHolders(*this, Reporter(__func__, errorContainer), folder, GROUP_HOLDER, userWalk.eboGroups);
}

} // namespace Lurn
