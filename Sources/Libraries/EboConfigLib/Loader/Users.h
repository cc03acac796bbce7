#pragma once
// Users, user groups and rights of the project.

#include "Core/EboUser.h"
#include "XmlFileLoader.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AmoObject;

namespace Lurn {

// A user group and a right of the project, by the entity id of its file.
struct EboGroup {
    std::string logicalName;
};

struct EboRight {
    std::string logicalName;
};

// Users and rights of one load: the project's users, groups and rights, the
// users' "groups" folders (listed with the user's file, their associations
// read once every user file is read), and whether a filesystem error cut the
// users walk short (then nobody is deleted).
struct UserWalkState {
    EboUsers eboUsers;
    std::unordered_map<std::string, EboGroup> eboGroups;
    std::unordered_map<std::string, EboRight> eboRights;
    std::vector<std::unique_ptr<IXmlFileLoader>> userGroupFolders;
    bool usersWalkIncomplete = false;
    // The object model's users by name while the user files are read.
    std::optional<std::unordered_map<std::string, std::shared_ptr<AmoObject>>> usersByName;
};

// Names no project user may have (compared exactly).
inline constexpr std::array<std::string_view, 2> FORBIDDEN_USER_NAMES{"device", "Intercom"};

} // namespace Lurn
