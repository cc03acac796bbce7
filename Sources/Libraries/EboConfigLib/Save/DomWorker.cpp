/*
 * Answers questions about the loaded project: ids, GUIDs, URNs, parents, and where an object's
 * file lies. GetPath builds a path relative to the project root by climbing the parent map and
 * adding a folder name and GUID per level. Inside turns such a relative path into a full one and
 * Relative does the reverse; both return an empty path for anything not below the root. Empty
 * texts, empty paths and id 0 mean "none" throughout, so callers have to test for them before they
 * use a result.
 */
#include "Save/DomWorker.h"

#include "Core/EboProjectSettings.h"
#include "Core/ConfigurationNamespace.h"
#include "PathText.h"

#include "AmoProjectObjects.h"

#include <algorithm>
#include <ctime>
#include <string_view>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

std::string DomWorker::GetEboCurrentDateTime(bool local)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The _r forms fill the local structure instead of a buffer shared between threads.
    if (local ? !localtime_r(&now, &parts) : !gmtime_r(&now, &parts))
        return {};
    char buffer[40];
    // time_t counts whole seconds here, so the seven decimals are fixed zeros. The longer, local
    // form takes 32 characters with an offset such as +0200 and fits the buffer.
    const char* format = local ? "%Y-%m-%dT%H:%M:%S.0000000%z" : "%Y-%m-%dT%H:%M:%S.0000000Z";
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

std::uint32_t DomWorker::FindParentId(std::uint32_t childId) const
{
    // Id 0 stands for "no parent", so 0 must not be the id of a real object.
    return dom->parentChildMap.FindParent(childId).value_or(0);
}

std::string DomWorker::FindGuidById(std::uint32_t id) const
{
    const auto guid = dom->guidIdMap.FindGuid(id);
    return guid ? guid->Text() : std::string();
}

std::uint32_t DomWorker::FindIdByGuid(const std::string& guid) const
{
    return dom->guidIdMap.FindId(guid).value_or(0);
}

std::string DomWorker::UrnById(std::uint32_t id) const
{
    const AmoDOM* model = dom->dom;
    // Neither 0 nor AMO_INVALID_ID names an object, so the URN table is not asked for them.
    return model && id != 0 && id != AMO_INVALID_ID ? model->Urns().GetUrn(id) : std::string();
}

std::uint32_t DomWorker::IdByUrn(const std::string& urn) const
{
    const AmoDOM* model = dom->dom;
    if (!model || urn.empty())
        return 0;
    const std::uint32_t id = model->Urns().GetId(urn);
    // AMO_INVALID_ID becomes 0, so callers have one value to test for "not found".
    return id == AMO_INVALID_ID ? 0 : id;
}

std::string DomWorker::GetProjectPath() const
{
    // Relative to the project root: project id P without a recorded path gives "projects/$P".
    return dom->projectPath.empty() ? "projects/$" + dom->projectId : dom->projectPath;
}

void DomWorker::RenewCommissioningGuid() const
{
    dom->projectSettings.UpdateCommissioningGuid();
    (void)dom->projectSettings.Save(); // records its own failure
}

const char* DomWorker::ProjectNamespace() const
{
    // The pointer leads into the DOM's own string and is good only until that string changes or
    // goes away.
    return dom->projectNamespace.empty() ? configurationNamespace : dom->projectNamespace.c_str();
}

fs::path DomWorker::GetFullProjectPath() const
{
    return dom->projectRoot / GetProjectPath();
}

AmoObjectMap* DomWorker::Objects() const
{
    return dom->dom ? &dom->dom->GetObjectMap() : nullptr;
}

bool DomWorker::IsGuidText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12; every other place
        // must be a hex digit in either case.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex)
            return false;
    }
    return true;
}

namespace {

// True for a path text already in lexically normal form that joins and
// compares as text: not empty, no empty, "." or ".." element and no
// separator at either end (so neither "/" nor a network root).
bool IsNormalText(std::string_view text)
{
    if (text.empty() || text.back() == '/' || text.starts_with("//"))
        return false;
    // A leading separator is skipped, since it would otherwise count as an empty first element.
    std::size_t start = text.front() == '/' ? 1 : 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view element = text.substr(start, end - start);
        // "a//b" fails by its empty element, "a/../b" by "..".
        if (element.empty() || element == "." || element == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// Works on the path text alone, so the file need not exist. For the root /conf, "a/../b" gives
// /conf/b, while "../x" normalizes to /x and gives an empty path.
fs::path DomWorker::Inside(const fs::path& relative) const
{
    // A path with a root of its own could replace the project root in the join.
    if (relative.empty() || relative.has_root_path())
        return {};
    // Both sides normal: the join is normal and lies inside.
    if (IsNormalText(relative.native()) && IsNormalText(dom->projectRoot.native()))
        return fs::path(dom->projectRoot.native() + '/' + relative.native());
    const fs::path root = dom->projectRoot.lexically_normal();
    const fs::path full = (root / relative).lexically_normal();
    // Compared element by element, because as plain text /conf would also match the start of
    // /conf2.
    auto r = root.begin();
    auto f = full.begin();
    for (; r != root.end(); ++r, ++f) {
        if (*r == "." && std::next(r) == root.end())
            break; // a root written with a trailing separator
        if (f == full.end() || *f != *r)
            return {};
    }
    // Nothing left means the root itself, which does not count as inside. With "." as the root the
    // loop compares nothing, so a leading ".." has to be caught here.
    if (f == full.end() || *f == "." || *f == "..")
        return {};
    return full;
}

fs::path DomWorker::Relative(const fs::path& path) const
{
    // Both sides normal: a path inside starts with the root and a separator.
    if (const std::string& root = dom->projectRoot.native(); IsNormalText(path.native()) && IsNormalText(root)) {
        const std::string& text = path.native();
        // For the root /conf, position 5 must be the separator: "/conf/a/b.xml" gives "a/b.xml".
        // The size test leaves out the root itself.
        if (text.size() > root.size() + 1 && text.compare(0, root.size(), root) == 0 && text[root.size()] == '/')
            return fs::path(text.substr(root.size() + 1));
        return {};
    }
    const fs::path normal = path.lexically_normal();
    fs::path relative = normal.lexically_relative(dom->projectRoot.lexically_normal());
    // Inside refuses a relative part that climbs out by ".." (a sibling
    // such as "/conf-evil" for "/conf" gives "../conf-evil") or names the
    // directory itself; it must also lead back to the same path.
    if (normal.empty() || Inside(relative) != normal)
        return {};
    return relative;
}

// Gives the folder that may be removed along with the object, or an empty path when there is none.
// Objects whose path is the project's folder itself, such as Users or Groups, get none, because
// that folder counts as at or below itself.
fs::path DomWorker::DeletableFolder(const AmoObject& object) const
{
    if (object.IsTypeOf(AmoType::Device))
        return {};
    const fs::path folder = Inside(GetPath(object));
    if (folder.empty())
        return {};
    // The folder must not hold the project's folder or the own device's.
    for (const fs::path& kept : {Inside(GetProjectPath()), Inside(dom->devicePath)})
        if (!kept.empty() && IsAtOrBelow(kept, folder))
            return {};
    return folder;
}

bool DomWorker::IsAtOrBelow(const fs::path& path, const fs::path& folder)
{
    // The path lies at or below the folder when all the folder's elements match its start: /a/b/c
    // is below /a/b, /a/bc is not. An empty folder matches every path, so callers have to rule
    // that out first.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Calls itself for the parent and appends "/folder/$guid". A channel with GUID G directly under
// the root object, in a project at "projects/$P", gets "projects/$P/channels/$G". If any level has
// no path, the result is empty, never a partial path.
std::string DomWorker::GetPath(const AmoObject& object) const
{
    const std::uint32_t type = object.GetType();
    switch (type) {
    case AmoType::ObjectRefs:
        return ".";
    case AmoType::Device:
        return dom->devicePath;
    case AmoType::Root:
    case AmoType::Users:
    case AmoType::Applications:
    case AmoType::Groups:
    case AmoType::ChannelViews:
    case AmoType::ProjectParts:
        return GetProjectPath();
    default:
        break;
    }
    // The root typed element has no folder of its own: it shares the project's path, and elements
    // below it start from there.
    if (type == AmoType::TypedElement && dom->dom) {
        auto root = dom->dom->GetRoot_ptr();
        auto rootElement = root ? root->GetTypedElementRoot_ptr() : nullptr;
        if (rootElement && rootElement->GetObjectID() == object.GetObjectID())
            return GetProjectPath();
    }
    const std::uint32_t parentId = FindParentId(object.GetObjectID());
    AmoObjectMap* objects = Objects();
    if (parentId == 0 || !objects)
        return {};
    const auto parent = objects->GetObject_ptr(parentId);
    // An object entered as its own parent would make the recursion endless.
    if (!parent || parent.get() == &object)
        return {};
    std::string path = GetPath(*parent);
    if (path.empty())
        return {};
    if (parent->IsTypeOf(AmoType::Device)) {
        // Each sub-device has its own folder; the last one read serves a
        // device that the load did not record.
        const auto recorded = dom->subDevicePaths.find(parent->GetObjectID());
        const std::string& folder = recorded != dom->subDevicePaths.end() ? recorded->second : dom->subDevicePath;
        // The sub-device's folder goes between the device's path and the folder name for the
        // object's kind.
        if (!folder.empty()) {
            path += '/';
            path += folder;
        }
    }
    const std::string folder = FolderNameOf(object, *parent);
    if (folder.empty())
        return {};
    const std::string guid = FindGuidById(object.GetObjectID());
    if (guid.empty())
        return {};
    // The GUID becomes a path element. Only hex digits and dashes get through, so it cannot bring
    // in a separator or a "..".
    if (!IsGuidText(guid)) {
        const Reporter report(__func__);
        report.Log(LogLevel::Warning, "GUID '" + guid + "' of object " + std::to_string(object.GetObjectID()) +
                        " is not a UUID; it gets no path.");
        return {};
    }
    // Joined in place: a deep object's path is built once per level.
    path += '/';
    path += folder;
    path += "/$";
    path += guid;
    return path;
}

fs::path DomWorker::GetObjectFile(const AmoObject& object) const
{
    const std::string relative = GetPath(object);
    if (relative.empty())
        return {};
    // The file stands beside the object's folder: "channels/$G" has its file at "channels/$G.xml".
    // Objects that share the project's path also share its file.
    return Inside(fs::path(WithoutExtension(relative) + ".xml"));
}

std::string DomWorker::Describe(const AmoObject& object)
{
    return AmoObject::GetNameFromType(object.GetType()) + " '" + object.GetName() + "' (" +
           std::to_string(object.GetObjectID()) + ")";
}

std::string DomWorker::FolderNameOf(const AmoObject& object, const AmoObject& parent)
{
    // The switch compares exact types, so KnxDP has its folder before the wider IsTypeOf(DP) test
    // below is reached. A changed name here changes where GetPath looks for objects already on
    // disk.
    switch (object.GetType()) {
    case AmoType::KnxDP:
        return "knxdatapoints";
    case AmoType::TypedElement:
        return "typedelements";
    case AmoType::ChannelView:
        return "channelviews";
    case AmoType::DPView:
        return "datapointviews";
    case AmoType::ChannelMapping:
        return "channelmappings";
    case AmoType::ProjectPart:
        return "projectparts";
    case AmoType::Component: {
        // The metadata decides first: a static component goes to "components" even when another
        // component owns it. Missing metadata compares unequal to "true".
        if (object.GetMetaData("StaticComponent") == std::optional<std::string>("true"))
            return "components";
        const auto* component = dynamic_cast<const AmoComponent*>(&object);
        return component && component->owningComponent.lock() ? "genericsubcomponents" : "genericcomponents";
    }
    case AmoType::ChannelRef:
        // The loader's folder of channel references inside a generic component.
        return "channelrefs";
    case AmoType::ObjectRef:
        return "objectrefs";
    case AmoType::Group:
        return "usergroups";
    case AmoType::User:
        return "users";
    case AmoType::Application:
        return "applications";
    case AmoType::Channel:
        return "channels";
    default:
        break;
    }
    if (object.IsTypeOf(AmoType::DP)) {
        // Only a VarDP depends on its parent here; other data points go to the device's folder
        // whatever the parent's metadata says.
        if (object.GetType() == AmoType::VarDP &&
            parent.GetMetaData("InternalDps") == std::optional<std::string>("true"))
            return "internaldatapoints";
        return "devicedatapoints";
    }
    // A type without a folder gives an empty name, and GetPath then returns no path for the object
    // or for anything below it.
    return {};
}

} // namespace Lurn::Ebo
