/*
 * Holds the base of the model's objects, the map that finds them by id, and two kinds of id list
 * that resolve their entries through that map. The lists store ids, not objects, so the map keeps
 * a reverse record of which lister names which id; AmoEnum reports its changes through Listed and
 * Unlisted, and removing an object uses the record to clear its id from its listers. AmoEnum keeps
 * its members ordered by sort index, while AmoIdArray keeps the order of addition and finds names
 * through a lazily built hash index.
 */
#include "AmoObject.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Journal.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <mutex>
#include <typeinfo>

namespace {
// Counts renames of indexed objects across the whole process. A name index stores the count it was
// built at and is out of date once the two differ.
std::atomic<std::uint64_t> indexedRenames{0};

// For each key, the single-entry map last made for an object's first entry:
// an object whose first entry is the same shares it (a load marks every
// channel alike). One map per key at most, kept only while in use.
std::shared_ptr<AmoObject::MetaDataMap> SharedFirstEntry(const std::string& key, std::string value)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<AmoObject::MetaDataMap>> lastMade;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& last = lastMade[key];
    // Reading only the first entry is enough because a shared map is never changed: SetMetaData
    // and RemoveMetaData copy it before they write. The weak pointer lets the map go with its last
    // user. With the values "x", "y", "x" in turn, the third call makes a new map, since only the
    // latest one is remembered.
    if (auto shared = last.lock(); shared && shared->begin()->second == value)
        return shared;
    auto made = std::make_shared<AmoObject::MetaDataMap>();
    made->emplace(key, std::move(value));
    last = made;
    return made;
}
} // namespace

AmoObject::AmoObject(std::uint32_t type, std::uint32_t id, std::string name)
    : type(type), id(id), name(std::move(name))
{
}

void AmoObject::SetName(std::string n)
{
    // Only a real change to a name that some index has recorded counts. Setting the same name
    // again, or renaming an object that was never indexed, leaves the indexes valid.
    if (nameIndexed && n != name)
        ++indexedRenames;
    name = std::move(n);
}

std::uint64_t AmoObject::IndexedRenames()
{
    return indexedRenames.load();
}

AmoObject::~AmoObject() = default;

bool AmoObject::IsTypeOf(std::uint32_t typeId) const
{
    return typeId == AmoType::Any || typeId == type;
}

const AmoObject::MetaDataMap& AmoObject::MetaData() const
{
    // Objects without metadata hold no map, so readers get this one empty map and need no null
    // check.
    static const MetaDataMap none;
    return metaData ? *metaData : none;
}

std::optional<std::string> AmoObject::GetMetaData(std::string_view key) const
{
    const auto& entries = MetaData();
    auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

void AmoObject::SetMetaData(const std::string& key, std::string value)
{
    // The first entry may come from a map that other objects use too, so it is flagged as shared.
    // A later write goes through OwnMetaData and leaves those objects untouched.
    if (!metaData) {
        metaData = SharedFirstEntry(key, std::move(value));
        metaDataShared = true;
        return;
    }
    OwnMetaData();
    (*metaData)[key] = std::move(value);
}

bool AmoObject::RemoveMetaData(std::string_view key)
{
    // The key is looked up before OwnMetaData so that a miss doesn't cost a copy of a shared map.
    if (!metaData || metaData->find(key) == metaData->end())
        return false;
    OwnMetaData();
    // A second lookup is needed because OwnMetaData may have replaced the map, and an iterator
    // into the old one can't be used on the new one.
    metaData->erase(metaData->find(key));
    return true;
}

void AmoObject::OwnMetaData()
{
    if (!metaDataShared)
        return;
    metaData = std::make_shared<MetaDataMap>(*metaData);
    metaDataShared = false;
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
    return it == objects.end() ? nullptr : *it;
}

bool AmoObjectMap::Insert(std::shared_ptr<AmoObject> object)
{
    if (!object)
        return false;
    const auto id = object->GetObjectID();
    // Keeps NewId ahead of ids chosen by callers: after an object with id 50 arrives, the next new
    // id is at least 51. This happens even if the insertion is then refused as a duplicate.
    if (id >= nextId && id != AMO_INVALID_ID)
        nextId = id + 1;
    // The pointer is moved into the set below, so the object is reached through this reference
    // afterwards. It stays valid because the set owns the object once the insertion succeeds.
    const AmoObject& added = *object;
    if (!objects.insert(std::move(object)).second)
        return false;
    // Listed ignores a lister that isn't in the map yet, so ids it gathered before its insertion
    // are recorded here in one go.
    ForEachListed(added, [&](std::uint32_t listed) { listedBy.Add(listed, id); });
    return true;
}

bool AmoObjectMap::Holds(const AmoObject& object) const
{
    // Compares addresses, not just ids. An object that was refused because its id was taken must
    // not change the reverse records of the object that holds the id.
    const auto it = objects.find(object.GetObjectID());
    return it != objects.end() && it->get() == &object;
}

namespace {

// What the objects of a class list: a container its members, a group its
// users, a user its groups.
enum class Lister : std::uint8_t { None, Members, Users, Groups };

// The casts that tell an object's kind of lister cost more than the rest of
// an insertion, and most objects are none: they are made once per class
// (and thread), and the answer is kept by the class's type.
Lister ListerOf(const AmoObject& object)
{
    thread_local boost::unordered_flat_map<const std::type_info*, Lister> kinds;
    const std::type_info* const type = &typeid(object);
    if (const auto known = kinds.find(type); known != kinds.end())
        return known->second;
    const Lister kind = dynamic_cast<const AmoEnum*>(&object)    ? Lister::Members
                        : dynamic_cast<const AmoGroup*>(&object) ? Lister::Users
                        : dynamic_cast<const AmoUser*>(&object)  ? Lister::Groups
                                                                 : Lister::None;
    kinds.emplace(type, kind);
    return kind;
}

} // namespace

template <class Visit>
void AmoObjectMap::ForEachListed(const AmoObject& lister, Visit&& visit)
{
    // The static casts below are valid because ListerOf has checked the class with dynamic casts.
    switch (ListerOf(lister)) {
    case Lister::Members:
        for (const auto& member : static_cast<const AmoEnum&>(lister).members)
            visit(member.id);
        break;
    case Lister::Users:
        for (const auto user : static_cast<const AmoGroup&>(lister).Users())
            visit(user);
        break;
    case Lister::Groups:
        for (const auto group : static_cast<const AmoUser&>(lister).Groups())
            visit(group);
        break;
    case Lister::None:
        break;
    }
}

void AmoObjectMap::Listed(const AmoObject& lister, std::uint32_t id)
{
    if (Holds(lister))
        listedBy.Add(id, lister.GetObjectID());
}

void AmoObjectMap::Unlisted(const AmoObject& lister, std::uint32_t id)
{
    if (Holds(lister))
        Drop(id, lister.GetObjectID());
}

void AmoObjectMap::Drop(std::uint32_t id, std::uint32_t listerId)
{
    listedBy.Drop(id, listerId);
}

bool AmoObjectMap::Remove(std::uint32_t id)
{
    const auto it = objects.find(id);
    if (it == objects.end())
        return false;
    // Keeps the object alive past the erase, since its lists and views are still needed further
    // down.
    const std::shared_ptr<AmoObject> object = *it;
    // The object's own entries go first; otherwise the reverse records of its members would still
    // name a lister that no longer exists.
    ForEachListed(*object, [&](std::uint32_t listed) { Drop(listed, id); });
    objects.erase(it);
    // No list keeps the id of an object that is gone.
    for (const auto listerId : listedBy.Take(id)) {
        const auto lister = objects.find(listerId);
        if (lister == objects.end())
            continue;
        AmoObject& holder = **lister;
        switch (ListerOf(holder)) {
        // The list takes the id out with its own method so that its sort keys and index stay in
        // step. That call comes back to the map through Unlisted.
        case Lister::Members: static_cast<AmoEnum&>(holder).Remove(id); break;
        case Lister::Users: static_cast<AmoGroup&>(holder).DelUser(id); break;
        case Lister::Groups: static_cast<AmoUser&>(holder).DelGroup(id); break;
        case Lister::None: break;
        }
    }
    // A view's or mapping's data point views go with it.
    if (const auto* owner = dynamic_cast<const IAmoChannelViewBase*>(object.get()))
        if (const auto views = owner->ExistingDPViews()) {
            // DeleteAll removes the views owned by the list, then the recursive call removes the
            // list object itself.
            views->DeleteAll();
            Remove(views->GetObjectID());
        }
    return true;
}

std::vector<std::shared_ptr<AmoObject>> AmoObjectMap::All() const
{
    std::vector<std::shared_ptr<AmoObject>> all;
    all.reserve(objects.size());
    for (const auto& object : objects)
        all.push_back(object);
    // The set has no useful order of its own, so sorting by id gives callers a repeatable
    // sequence.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->GetObjectID() < b->GetObjectID(); });
    return all;
}

std::uint32_t AmoObjectMap::NewId()
{
    // The counter moves on with each call, so two calls give different ids even if nothing is
    // inserted between them. Ids already in use are stepped over.
    while (objects.count(nextId))
        ++nextId;
    return nextId++;
}

// The container is held weakly, so a list doesn't keep it alive. Once it is gone, lookups give
// null or an empty result and the list still works on plain ids.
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
    // A filter of 0 means any type. The position counts all members, not just those that match, so
    // a mismatch gives null instead of the next fitting object.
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
    // Ids that the map can't resolve are left out, so the result can be shorter than the list and
    // its positions need not match those of GetObjectAt_ptr.
    for (const auto& member : members)
        if (auto object = m->GetObject_ptr(member.id))
            result.push_back(object);
    (void)typeFilter; // the listing yields every member; callers convert
    return result;
}

bool AmoEnum::AddOwned(const std::shared_ptr<AmoObject>& object, std::string sortIndex)
{
    // A second member with the same id would share its entry in the index:
    // removing one would hide the other.
    if (!object || Contains(object->GetObjectID()))
        return false;
    // Marked as owned, which means that Delete also removes the object from the map. Members added
    // by AddSorted are only referred to.
    Insert(object->GetObjectID(), std::move(sortIndex), true);
    return true;
}

bool AmoEnum::AddSorted(const AmoObject* object, const std::string& sortIndex)
{
    if (!object)
        return false;
    if (const auto it = Find(object->GetObjectID()); it != members.end()) {
        // A member that is already listed gets the new sort index and keeps its ownership flag.
        // The cached next index is dropped because the old key may have been the highest one.
        Rekey(*it, sortIndex);
        nextSortIndex.reset();
        Sort();
        return true;
    }
    Insert(object->GetObjectID(), sortIndex, false);
    return true;
}

std::string AmoEnum::GetSortIndexByID(std::uint32_t id) const
{
    const auto key = KeyOf(id);
    return key ? Text(*key) : std::string();
}

std::optional<AmoEnum::SortKey> AmoEnum::KeyOf(std::uint32_t id) const
{
    // An empty table means that the list is still too short to be indexed, so the members are
    // scanned. Once built, the table covers all members and runs empty only when the list does.
    if (sortKeyById.empty()) {
        const auto it = std::find_if(members.begin(), members.end(), [id](const Member& m) { return m.id == id; });
        return it == members.end() ? std::nullopt : std::optional(it->sortKey);
    }
    const auto it = sortKeyById.find(id);
    return it == sortKeyById.end() ? std::nullopt : std::optional(it->second);
}

bool AmoEnum::Contains(std::uint32_t id) const
{
    return KeyOf(id).has_value();
}

bool AmoEnum::Remove(std::uint32_t id)
{
    auto it = Find(id);
    if (it == members.end())
        return false;
    Erase(it);
    return true;
}

bool AmoEnum::Delete(std::uint32_t id)
{
    auto it = Find(id);
    if (it == members.end())
        return false;
    // Read before Erase, which invalidates the iterator. The member also leaves this list before
    // the object leaves the map, so the map finds no entry here to clear.
    const bool owned = it->owned;
    Erase(it);
    if (owned)
        if (auto m = map.lock()) {
            // A nested list empties itself first, so that the objects it owns leave the map along
            // with it.
            if (auto nested = std::dynamic_pointer_cast<AmoEnum>(m->GetObject_ptr(id)))
                nested->DeleteAll();
            m->Remove(id);
        }
    return true;
}

void AmoEnum::DeleteAll(int)
{
    // Working from the back means that no other members have to be shifted. Each Delete takes one
    // member off, so the loop ends.
    while (!members.empty())
        Delete(members.back().id);
}

namespace {
bool IsDecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole decimal sort index as a number.
std::optional<unsigned long long> DecimalValue(const std::string& text)
{
    unsigned long long value = 0;
    const auto* begin = text.data();
    const auto* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    // Rejects empty text, trailing characters such as in "12a", and numbers too large for the
    // type. Leading zeros are accepted, so "007" gives 7.
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

// Numeric order when both indexes are decimal, byte order otherwise.
bool TextSortsBefore(const std::string& a, const std::string& b)
{
    // For plain decimals the longer text is the larger number, so "9" comes before "10", where
    // byte order would put it after.
    if (IsDecimal(a) && IsDecimal(b) && a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
} // namespace

// Packs a sort index into one integer: either the number itself or the textKey flag combined with
// a slot in the text table. "42" becomes 42, but "042" is kept as text because Text would
// otherwise give back "42". The limit of 18 digits keeps numbers below 10^18, and a numeric key
// must leave the flag clear.
AmoEnum::SortKey AmoEnum::MakeKey(std::string sortIndex)
{
    // Decimals without leading zeros compare by their numbers as their
    // texts do: shorter first, then digit by digit.
    if (IsDecimal(sortIndex) && sortIndex.size() <= 18 && (sortIndex.size() == 1 || sortIndex[0] != '0'))
        return *DecimalValue(sortIndex);
    if (!sortTexts)
        sortTexts = std::make_unique<SortTexts>();
    auto& [texts, free] = *sortTexts;
    if (free.empty()) {
        texts.push_back(std::move(sortIndex));
        return textKey | (texts.size() - 1);
    }
    // Slots of released keys are used again, so frequent changes to text indexes don't make the
    // table grow.
    const std::uint32_t slot = free.back();
    free.pop_back();
    texts[slot] = std::move(sortIndex);
    return textKey | slot;
}

void AmoEnum::Release(SortKey key)
{
    if ((key & textKey) == 0)
        return;
    const auto slot = static_cast<std::uint32_t>(key & ~textKey);
    // Assigning a new string gives up the old text's memory while the slot stays in place, because
    // other keys refer to their slots by position. A key must be released once only, or two
    // members could be handed the same slot.
    sortTexts->texts[slot] = std::string();
    sortTexts->free.push_back(slot);
}

// Changes the key in both the member and the table but leaves the order and the cached next index
// alone. Callers must reset that cache and call Sort when they are done, since Find and Insert
// search by order.
void AmoEnum::Rekey(Member& member, const std::string& sortIndex)
{
    Release(member.sortKey);
    member.sortKey = MakeKey(sortIndex);
    if (!sortKeyById.empty())
        sortKeyById[member.id] = member.sortKey;
}

std::string AmoEnum::Text(SortKey key) const
{
    return (key & textKey) == 0 ? std::to_string(key) : sortTexts->texts[key & ~textKey];
}

bool AmoEnum::SortsBefore(SortKey a, SortKey b) const
{
    if (((a | b) & textKey) == 0)
        return a < b;
    if ((a & b & textKey) != 0)
        return TextSortsBefore(sortTexts->texts[a & ~textKey], sortTexts->texts[b & ~textKey]);
    // One key is a number and the other a text, so both are compared as texts. The number 9
    // against "010" becomes "9" against "010", and the shorter decimal comes first.
    return TextSortsBefore(Text(a), Text(b));
}

std::string AmoEnum::GetNextSortIndex() const
{
    // Worked out on the first request and then kept: one more than the highest decimal index, with
    // other texts ignored. Indexes 3, "a" and 7 give "8", and an empty list gives "0".
    if (!nextSortIndex) {
        unsigned long long next = 0;
        for (const auto& member : members)
            if (const auto value = (member.sortKey & textKey) == 0 ? std::optional<unsigned long long>(member.sortKey)
                                                                    : DecimalValue(Text(member.sortKey));
                value && *value + 1 > next)
                next = *value + 1;
        nextSortIndex = next;
    }
    return std::to_string(*nextSortIndex);
}

void AmoEnum::UpdateSortIndices(const std::map<std::uint32_t, std::string>& sortIndices)
{
    StandIn::Record("AmoEnum::UpdateSortIndices", GetName() + ", " + std::to_string(sortIndices.size()));
    for (auto& member : members)
        if (const auto it = sortIndices.find(member.id); it != sortIndices.end()) {
            Rekey(member, it->second);
        }
    nextSortIndex.reset();
    // Sorting once after all keys are changed is enough, because the loop above doesn't rely on
    // the order.
    Sort();
}

void AmoEnum::Sort()
{
    // A stable sort keeps members with equal indexes in their present order, which matches Insert
    // placing a new one after its equals.
    std::stable_sort(members.begin(), members.end(),
                     [this](const Member& a, const Member& b) { return SortsBefore(a.sortKey, b.sortKey); });
}

void AmoEnum::Insert(std::uint32_t id, std::string sortIndex, bool owned)
{
    if (const auto m = map.lock())
        m->Listed(*this, id);
    // Must come before MakeKey, which takes the text away. An insertion can only raise the next
    // index, so a cached value is adjusted here and needn't be recomputed.
    if (nextSortIndex)
        if (const auto value = DecimalValue(sortIndex); value && *value + 1 > *nextSortIndex)
            nextSortIndex = *value + 1;
    const Member member{id, owned, MakeKey(std::move(sortIndex))};
    // The new member counts towards the threshold. On reaching it, the earlier members are entered
    // first; from then on each insertion adds its own entry.
    if (!sortKeyById.empty() || members.size() + 1 >= indexFrom) {
        if (sortKeyById.empty())
            for (const auto& other : members)
                sortKeyById.emplace(other.id, other.sortKey);
        sortKeyById.emplace(id, member.sortKey);
    }
    // Members that arrive in order are appended without a search, and so are those with an index
    // equal to the last one.
    if (members.empty() || !SortsBefore(member.sortKey, members.back().sortKey)) {
        members.push_back(member);
        return;
    }
    const auto at = std::upper_bound(members.begin(), members.end(), member, [this](const Member& a, const Member& b) {
        return SortsBefore(a.sortKey, b.sortKey);
    });
    members.insert(at, member);
}

void AmoEnum::Erase(Members::iterator member)
{
    if (const auto m = map.lock())
        m->Unlisted(*this, member->id);
    const std::uint32_t id = member->id;
    // The member that leaves may have held the highest index: with 3 and 7 listed, removing 7
    // brings the next index down from 8 to 4.
    nextSortIndex.reset();
    Release(member->sortKey);
    members.erase(member);
    sortKeyById.erase(id);
}

AmoEnum::Members::iterator AmoEnum::Find(std::uint32_t id)
{
    const auto isIt = [id](const Member& m) { return m.id == id; };
    if (sortKeyById.empty())
        return std::find_if(members.begin(), members.end(), isIt);
    const auto indexed = sortKeyById.find(id);
    if (indexed == sortKeyById.end())
        return members.end();
    // The members are in the order of their sort indexes: the member is
    // among those with its index.
    const auto bySortIndex = [this](const Member& a, const Member& b) { return SortsBefore(a.sortKey, b.sortKey); };
    // The probe borrows the member's stored key, so no text slot is taken just for the search.
    const Member key{id, false, indexed->second};
    const auto [first, last] = std::equal_range(members.begin(), members.end(), key, bySortIndex);
    if (const auto found = std::find_if(first, last, isIt); found != last)
        return found;
    // Indexes that mix decimal and other texts need not sort consistently.
    return std::find_if(members.begin(), members.end(), isIt);
}

std::shared_ptr<AmoObject> AmoIdArray::GetObjectAt_ptr(std::size_t index, std::uint32_t typeFilter) const
{
    if (index >= ids.size())
        return nullptr;
    auto m = map.lock();
    auto object = m ? m->GetObject_ptr(ids[index]) : nullptr;
    // Filters up to AmoType::Any, 0 among them, accept every object.
    if (!object || (typeFilter > AmoType::Any && !object->IsTypeOf(typeFilter)))
        return nullptr;
    return object;
}

bool AmoIdArray::IndexCurrent() const
{
    return nameIndex && !nameIndex->stale && nameIndex->renames == AmoObject::IndexedRenames();
}

std::uint32_t AmoIdArray::NameHash(std::string_view name)
{
    const std::uint64_t hash = std::hash<std::string_view>()(name);
    // Folds the upper half into the lower so that both affect the shortened hash. Different names
    // can still collide, so a hit has to be confirmed by comparing the name itself.
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void AmoIdArray::IndexNames() const
{
    if (!nameIndex)
        nameIndex = std::make_unique<NameIndex>();
    auto& firsts = nameIndex->firsts;
    firsts.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (auto object = GetObjectAt_ptr(i)) {
            // From here on, a rename of this object raises the global count, which is how the
            // index learns that it is out of date.
            object->MarkNameIndexed();
            // emplace keeps an existing entry, so of several objects with the same name or hash
            // the earliest in the list wins, just as in a plain scan.
            firsts.emplace(NameHash(object->GetName()), ids[i]);
        }
    nameIndex->stale = false;
    nameIndex->renames = AmoObject::IndexedRenames();
}

std::shared_ptr<AmoObject> AmoIdArray::Get_ptr(std::string_view name) const
{
    const auto m = map.lock();
    if (!m)
        return nullptr;
    // Short lists are scanned directly and never build an index.
    if (ids.size() < indexFrom)
        return FirstNamed(*m, name);
    if (!IndexCurrent())
        IndexNames();
    const auto hash = NameHash(name);
    // A hit that fails the check triggers one rebuild and a second try. If "A" and "B" share a
    // hash and "A" comes first, a search for "B" fails both times and ends in the scan below.
    for (int pass = 0; pass < 2; ++pass) {
        const auto it = nameIndex->firsts.find(hash);
        if (it == nameIndex->firsts.end())
            return nullptr;
        if (auto object = m->GetObject_ptr(it->second); object && object->GetName() == name)
            return object;
        // The object went away or was renamed since the index was built.
        if (pass == 0)
            IndexNames();
    }
    // The hash's first object has another name: this name's first object
    // comes later, if at all.
    return FirstNamed(*m, name);
}

std::shared_ptr<AmoObject> AmoIdArray::FirstNamed(const AmoDomContainer& m, std::string_view name) const
{
    for (const std::uint32_t id : ids)
        if (auto object = m.GetObject_ptr(id); object && object->GetName() == name)
            return object;
    return nullptr;
}

bool AmoIdArray::Add(std::uint32_t id)
{
    // Has to be asked before the list changes. A current index is extended by the one new entry,
    // which spares a full rebuild when ids are added in a row.
    const bool current = IndexCurrent();
    ids.push_back(id);
    if (current) {
        if (const auto m = map.lock())
            if (const auto object = m->GetObject_ptr(id)) {
                object->MarkNameIndexed();
                nameIndex->firsts.emplace(NameHash(object->GetName()), id);
            }
    } else {
        Changed();
    }
    return true;
}

bool AmoIdArray::Remove(std::uint32_t id)
{
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return false;
    ids.erase(it);
    // The removed id may have been the recorded first for its name, and a later object with that
    // name must take its place, so the index can't simply be trimmed.
    Changed();
    return true;
}
