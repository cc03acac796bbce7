#include "AmoObject.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Journal.h"

#include <algorithm>
#include <charconv>

AmoObject::AmoObject(std::uint32_t type, std::uint32_t id, std::string name)
    : type(type), id(id), name(std::move(name))
{
}

AmoObject::~AmoObject() = default;

bool AmoObject::IsTypeOf(std::uint32_t typeId) const
{
    return typeId == AmoType::Any || typeId == type;
}

std::optional<std::string> AmoObject::GetMetaData(std::string_view key) const
{
    auto it = metaData.find(key);
    if (it == metaData.end())
        return std::nullopt;
    return it->second;
}

void AmoObject::SetMetaData(const std::string& key, std::string value)
{
    metaData[key] = std::move(value);
}

bool AmoObject::RemoveMetaData(std::string_view key)
{
    auto it = metaData.find(key);
    if (it == metaData.end())
        return false;
    metaData.erase(it);
    return true;
}

std::string AmoObject::GetNameFromType(std::uint32_t type)
{
    switch (type) {
    case AmoType::Root: return "Root";
    case AmoType::Device: return "Device";
    case AmoType::Devices: return "Devices";
    case AmoType::Channel: return "Channel";
    case AmoType::DP: return "DP";
    case AmoType::User: return "User";
    case AmoType::Users: return "Users";
    case AmoType::Application: return "Application";
    case AmoType::Applications: return "Applications";
    case AmoType::Component: return "Component";
    case AmoType::ObjectRef: return "ObjectRef";
    case AmoType::Group: return "Group";
    case AmoType::MapDP: return "MapDP";
    case AmoType::VarDP: return "VarDP";
    case AmoType::KnxDP: return "KnxDP";
    case AmoType::TimerDP: return "TimerDP";
    case AmoType::CalendarDP: return "CalendarDP";
    case AmoType::DeviceDP: return "DeviceDP";
    case AmoType::ProjectPart: return "ProjectPart";
    case AmoType::ProjectParts: return "ProjectParts";
    case AmoType::Components: return "Components";
    case AmoType::ObjectRefs: return "ObjectRefs";
    case AmoType::Groups: return "Groups";
    case AmoType::ChannelView: return "ChannelView";
    case AmoType::ChannelViews: return "ChannelViews";
    case AmoType::DPView: return "DPView";
    case AmoType::DPViews: return "DPViews";
    case AmoType::TypedElement: return "TypedElement";
    case AmoType::ChannelMapping: return "ChannelMapping";
    case AmoType::ChannelMappings: return "ChannelMappings";
    case AmoType::ChannelRef: return "ChannelRef";
    case AmoType::ChannelRefs: return "ChannelRefs";
    case AmoType::ChannelConnector: return "ChannelConnector";
    case AmoType::ChannelConnectors: return "ChannelConnectors";
    default: return "Unknown";
    }
}

std::shared_ptr<AmoObject> AmoObjectMap::GetObject_ptr(std::uint32_t id) const
{
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
}

bool AmoObjectMap::Insert(std::shared_ptr<AmoObject> object)
{
    if (!object)
        return false;
    const auto id = object->GetObjectID();
    if (id >= nextId && id != AMO_INVALID_ID)
        nextId = id + 1;
    return objects.emplace(id, std::move(object)).second;
}

bool AmoObjectMap::Remove(std::uint32_t id)
{
    return objects.erase(id) != 0;
}

std::vector<std::shared_ptr<AmoObject>> AmoObjectMap::All() const
{
    std::vector<std::shared_ptr<AmoObject>> all;
    all.reserve(objects.size());
    for (const auto& [id, object] : objects)
        all.push_back(object);
    return all;
}

std::uint32_t AmoObjectMap::NewId()
{
    while (objects.count(nextId))
        ++nextId;
    return nextId++;
}

AmoEnum::AmoEnum(std::uint32_t type, std::uint32_t id, std::string name, std::shared_ptr<AmoDomContainer> m)
    : AmoObject(type, id, std::move(name)), map(m)
{
}

bool AmoEnum::IsTypeOf(std::uint32_t typeId) const
{
    return typeId == AmoType::Enum || AmoObject::IsTypeOf(typeId);
}

std::shared_ptr<AmoObject> AmoEnum::GetObjectAt_ptr(std::size_t position, std::uint32_t typeFilter) const
{
    if (position >= members.size())
        return nullptr;
    auto m = map.lock();
    auto object = m ? m->GetObject_ptr(members[position].id) : nullptr;
    if (!object || !object->IsTypeOf(typeFilter == 0 ? AmoType::Any : typeFilter))
        return nullptr;
    return object;
}

std::shared_ptr<AmoObject> AmoEnum::GetObjectByName_ptr(std::string_view name, std::uint32_t typeFilter) const
{
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto object = GetObjectAt_ptr(i, typeFilter);
        if (object && object->GetName() == name)
            return object;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AmoObject>> AmoEnum::GetObjects_ptr(std::uint32_t typeFilter) const
{
    std::vector<std::shared_ptr<AmoObject>> result;
    auto m = map.lock();
    if (!m)
        return result;
    for (const auto& member : members)
        if (auto object = m->GetObject_ptr(member.id))
            result.push_back(object);
    (void)typeFilter; // the listing yields every member; callers convert
    return result;
}

void AmoEnum::AddOwned(const std::shared_ptr<AmoObject>& object, std::string sortIndex)
{
    members.push_back({object->GetObjectID(), std::move(sortIndex), true});
    Sort();
}

bool AmoEnum::AddSorted(const AmoObject* object, const std::string& sortIndex)
{
    if (!object)
        return false;
    for (auto& m : members)
        if (m.id == object->GetObjectID()) {
            m.sortIndex = sortIndex;
            Sort();
            return true;
        }
    members.push_back({object->GetObjectID(), sortIndex, false});
    Sort();
    return true;
}

std::string AmoEnum::GetSortIndexByID(std::uint32_t id) const
{
    for (const auto& m : members)
        if (m.id == id)
            return m.sortIndex;
    return {};
}

bool AmoEnum::Contains(std::uint32_t id) const
{
    return std::any_of(members.begin(), members.end(), [id](const Member& m) { return m.id == id; });
}

bool AmoEnum::Remove(std::uint32_t id)
{
    auto it = std::find_if(members.begin(), members.end(), [id](const Member& m) { return m.id == id; });
    if (it == members.end())
        return false;
    members.erase(it);
    return true;
}

bool AmoEnum::Delete(std::uint32_t id)
{
    auto it = std::find_if(members.begin(), members.end(), [id](const Member& m) { return m.id == id; });
    if (it == members.end())
        return false;
    const bool owned = it->owned;
    members.erase(it);
    if (owned)
        if (auto m = map.lock()) {
            const auto object = m->GetObject_ptr(id);
            if (auto nested = std::dynamic_pointer_cast<AmoEnum>(object))
                nested->DeleteAll();
            // A view's or mapping's data point views go with it.
            if (const auto* owner = dynamic_cast<const IAmoChannelViewBase*>(object.get()))
                if (const auto views = owner->GetDPViews_ptr()) {
                    views->DeleteAll();
                    m->Remove(views->GetObjectID());
                }
            m->Remove(id);
        }
    return true;
}

void AmoEnum::DeleteAll(int)
{
    while (!members.empty())
        Delete(members.back().id);
}

namespace {
bool IsDecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

std::string AmoEnum::GetNextSortIndex() const
{
    unsigned long long next = 0;
    for (const auto& member : members) {
        unsigned long long value = 0;
        const auto* begin = member.sortIndex.data();
        const auto* end = begin + member.sortIndex.size();
        const auto result = std::from_chars(begin, end, value);
        if (result.ec == std::errc{} && result.ptr == end && value + 1 > next)
            next = value + 1;
    }
    return std::to_string(next);
}

void AmoEnum::UpdateSortIndices(const std::map<std::uint32_t, std::string>& sortIndices)
{
    StandIn::Record("AmoEnum::UpdateSortIndices", GetName() + ", " + std::to_string(sortIndices.size()));
    for (auto& member : members)
        if (const auto it = sortIndices.find(member.id); it != sortIndices.end())
            member.sortIndex = it->second;
    Sort();
}

void AmoEnum::Sort()
{
    // Numeric order when both indexes are decimal, byte order otherwise; stable.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        if (IsDecimal(a.sortIndex) && IsDecimal(b.sortIndex)) {
            if (a.sortIndex.size() != b.sortIndex.size())
                return a.sortIndex.size() < b.sortIndex.size();
        }
        return a.sortIndex < b.sortIndex;
    });
}

std::shared_ptr<AmoObject> AmoIdArray::GetObjectAt_ptr(std::size_t index, std::uint32_t typeFilter) const
{
    if (index >= ids.size())
        return nullptr;
    auto m = map.lock();
    auto object = m ? m->GetObject_ptr(ids[index]) : nullptr;
    if (!object || (typeFilter > AmoType::Any && !object->IsTypeOf(typeFilter)))
        return nullptr;
    return object;
}

void AmoIdArray::IndexNames() const
{
    nameIndex.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (auto object = GetObjectAt_ptr(i))
            nameIndex.emplace(object->GetName(), ids[i]);
    indexedChanges = changes;
}

std::shared_ptr<AmoObject> AmoIdArray::Get_ptr(std::string_view name) const
{
    if (indexedChanges != changes)
        IndexNames();
    if (auto it = nameIndex.find(std::string(name)); it != nameIndex.end())
        if (auto m = map.lock())
            if (auto object = m->GetObject_ptr(it->second); object && object->GetName() == name)
                return object;
    // Names may have changed since the index was built.
    IndexNames();
    auto it = nameIndex.find(std::string(name));
    auto m = map.lock();
    return it == nameIndex.end() || !m ? nullptr : m->GetObject_ptr(it->second);
}

bool AmoIdArray::Add(std::uint32_t id)
{
    ids.push_back(id);
    ++changes;
    return true;
}

bool AmoIdArray::Remove(std::uint32_t id)
{
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return false;
    ids.erase(it);
    ++changes;
    return true;
}
