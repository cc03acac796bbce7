/*
 * Resolves the names in change entries to model objects and keeps which entry deletes or creates
 * what. Lookup tries the URN first, then an index by GUID that it builds once, when a name is no
 * URN. Find adds the refusal of deleted objects, so entries have to be checked in list order.
 */
#include "ChangeObjects.h"

#include "ChangeFields.h"

#include "AmoModel.h"
#include "BasePlatform.h"

#include <boost/filesystem/path.hpp>

namespace fs = boost::filesystem;

namespace Host {

std::shared_ptr<AmoObject> ChangeObjects::Find(const std::string& name)
{
    auto found = Lookup(name);
    // The end iterator stands both for no object and for an object not deleted, so a null result
    // passes through.
    if (const auto deletedBy = found ? deleted.find(found.get()) : deleted.end(); deletedBy != deleted.end())
        throw Failure("object \"" + name + "\" is deleted by change " + std::to_string(deletedBy->second));
    return found;
}

void ChangeObjects::Create(const std::string& what, std::size_t entry)
{
    if (const auto [earlier, added] = created.emplace(what, entry); !added)
        throw Failure(what + " is created by change " + std::to_string(earlier->second) + " already");
}

std::shared_ptr<AmoObject> ChangeObjects::Lookup(const std::string& name)
{
    if (auto byUrn = ModelObject(platform, name))
        return byUrn;
    if (byGuid.empty())
        for (const auto& object : platform.GetDom()->GetObjectMap().All()) {
            // The first character of the file stem is dropped: a file "Xabc.xml" is found as
            // "abc". Objects without a path are not indexed.
            const fs::path file = saver.GetObjectPath(object.get());
            if (!file.empty())
                byGuid[file.stem().string().substr(1)] = object;
        }
    const auto found = byGuid.find(name);
    return found == byGuid.end() ? nullptr : found->second;
}

} // namespace Host
