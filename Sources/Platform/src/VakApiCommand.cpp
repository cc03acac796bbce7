#include "VakApiCommand.h"

#include "Journal.h"

namespace Lurn {

namespace VakApiCommand {

bool Permits(const AccessRights& rights, const Caller& caller)
{
    struct Check {
        const Caller& caller;
        bool operator()(const All_t&) const { return true; }
        bool operator()(const AdminOrSystem_t&) const
        {
            return caller.role == Caller::Admin || caller.role == Caller::System;
        }
        bool operator()(const System_t&) const { return caller.role == Caller::System; }
        bool operator()(const Group_t& g) const
        {
            for (const auto& group : caller.groups)
                if (group == g.group)
                    return true;
            return false;
        }
    };
    return std::visit(Check{caller}, rights);
}

} // namespace VakApiCommand

namespace {
const char* RightsName(const VakApiCommand::AccessRights& rights)
{
    switch (rights.index()) {
    case 0: return "All";
    case 1: return "AdminOrSystem";
    case 2: return "System";
    default: return "Group";
    }
}
} // namespace

bool VakApiCommandRegistry::Register(VakApiCommand::Owner owner, VakApiCommand::AccessRights rights, std::string name,
                                     VakApiCommand::Handler handler)
{
    StandIn::Record("VakApiCommandRegistry::Register", name + ", " + RightsName(rights));
    std::lock_guard lock(mutex);
    for (auto& entry : entries)
        if (entry.name == name) {
            entry = {owner, std::move(rights), std::move(name), std::move(handler)};
            return true;
        }
    entries.push_back({owner, std::move(rights), std::move(name), std::move(handler)});
    return true;
}

bool VakApiCommandRegistry::Invoke(const std::string& name, const JsonContainer::json_map& params,
                                   JsonContainer::json_map& answer, const VakApiCommand::Caller& caller)
{
    StandIn::Record("VakApiCommandRegistry::Invoke", name);
    VakApiCommand::Handler handler;
    {
        std::lock_guard lock(mutex);
        for (const auto& entry : entries)
            if (entry.name == name) {
                if (!VakApiCommand::Permits(entry.rights, caller)) {
                    ApiConfiguration::SetError(answer, 403, "access denied", "");
                    return false;
                }
                handler = entry.handler;
            }
    }
    if (!handler) {
        ApiConfiguration::SetError(answer, 404, "unknown command", name);
        return false;
    }
    try {
        VakApiCommand::Parameters parameters{params, answer};
        return handler(name, parameters);
    } catch (const std::exception& e) {
        ApiConfiguration::SetError(answer, 500, e.what(), "");
        return false;
    }
}

std::vector<std::string> VakApiCommandRegistry::Names() const
{
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    return names;
}

std::optional<VakApiCommand::AccessRights> VakApiCommandRegistry::RightsOf(std::string_view name) const
{
    std::lock_guard lock(mutex);
    for (const auto& entry : entries)
        if (entry.name == name)
            return entry.rights;
    return std::nullopt;
}

namespace ApiConfiguration {
void SetError(JsonContainer::json_map& answer, int code, std::string_view message, std::string_view detail)
{
    answer["error"] = {{"code", code}, {"message", std::string(message)}, {"detail", std::string(detail)}};
}
} // namespace ApiConfiguration

} // namespace Lurn
