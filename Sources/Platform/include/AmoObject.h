#pragma once
// Objects of the object model and their containers.

#include "AmoIdList.h"
#include "AmoListings.h"
#include "AmoLog.h"
#include "AmoTypes.h"
#include "FrontErasableVector.h"
#include "GuidKey.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class AmoDomContainer;

class AmoObject : public std::enable_shared_from_this<AmoObject> {
public:
    AmoObject(std::uint32_t type, std::uint32_t id, std::string name);
    virtual ~AmoObject();
    AmoObject(const AmoObject&) = delete;
    AmoObject& operator=(const AmoObject&) = delete;

    std::uint32_t GetObjectID() const { return id; }
    const std::string& GetName() const { return name; }
    void SetName(std::string n);
    std::uint32_t GetType() const { return type; }
    virtual bool IsTypeOf(std::uint32_t typeId) const;

    // Plain flags: enabled (non-zero means set), flags bit 0 = visible.
    std::uint32_t flags = 1;

private:
    // The small fields lie together, so that the entity name (17 bytes, of
    // byte alignment) fills what would otherwise be padding.
    std::uint32_t type;
    std::uint32_t id;

public:
    std::uint8_t enabled = 1;

private:
    mutable bool nameIndexed = false;
    // The map is shared with other objects: a change copies it first.
    bool metaDataShared = false;

public:
    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool e) { enabled = e ? 1 : 0; }
    bool IsVisible() const { return (flags & 1u) != 0; }
    void SetVisible(bool v) { flags = v ? (flags | 1u) : (flags & ~1u); }

    // Most often a GUID, kept in its 16 bytes; it reads back as the text
    // it was given.
    Lurn::GuidKey entityName;

    // Metadata: absent and empty are different.
    using MetaDataMap = std::map<std::string, std::string, std::less<>>;
    std::optional<std::string> GetMetaData(std::string_view key) const;
    void SetMetaData(const std::string& key, std::string value);
    bool RemoveMetaData(std::string_view key);
    void ClearMetaData()
    {
        metaData.reset();
        metaDataShared = false;
    }
    const MetaDataMap& MetaData() const;

    // The object's own shared pointer, converted. A wrong type gives an
    // empty pointer and a level-3 log; an object that no shared pointer
    // owns raises std::bad_weak_ptr.
    template <class T>
    std::shared_ptr<T> GetThis_ptr();

    // The container of all objects.
    std::weak_ptr<AmoDomContainer> container;

    // The class name without "Amo", or "Unknown".
    static std::string GetNameFromType(std::uint32_t type);

    // Renames of objects that a name index holds, counted process-wide: an
    // index built before the count moved may miss a new name.
    static std::uint64_t IndexedRenames();
    void MarkNameIndexed() const { nameIndexed = true; }

private:
    // Gives the object a map of its own before a change.
    void OwnMetaData();
    std::string name;
    // Most objects carry none, and many the same single entry: the map is
    // made by the first entry, or shared with the object that was last
    // given the same first entry.
    std::shared_ptr<MetaDataMap> metaData;
};

template <class T>
std::shared_ptr<T> AmoObject::GetThis_ptr()
{
    std::shared_ptr<AmoObject> self = shared_from_this();
    auto converted = std::dynamic_pointer_cast<T>(self);
    if (!converted && AmoLoggingStateIsActive(3))
        AmoLog(3,
               "Get this pointer failed for ID " + std::to_string(id) + " (" + name + "), requested type '" +
                   typeid(T).name() + "'",
               "GetThis_ptr", "AmoObject.h", __LINE__);
    return converted;
}

// Map from DOM id to object; one per object model.
class AmoObjectMap {
public:
    virtual ~AmoObjectMap() = default;

    std::shared_ptr<AmoObject> GetObject_ptr(std::uint32_t id) const;
    bool Insert(std::shared_ptr<AmoObject> object);
    // Takes the object out of the model and unlinks it from the objects that
    // list it: the members of containers, the users of groups and the
    // groups of users. A channel view or mapping takes its data point views
    // with it.
    bool Remove(std::uint32_t id);
    std::size_t Count() const { return objects.size(); }
    // Every object, in id order.
    std::vector<std::shared_ptr<AmoObject>> All() const;
    // Visits every object in no particular order, without the copy and the
    // sort that All() makes; the visit must not add or remove objects.
    template <class Visit>
    void ForEachObject(Visit&& visit) const
    {
        for (const auto& object : objects)
            visit(*object);
    }
    // A fresh id, counted from 1 000 000.
    std::uint32_t NewId();
    bool Contains(std::uint32_t id) const { return objects.count(id) != 0; }

    // Told by a lister (a container, group or user) each time it starts or
    // stops listing an id; ignored for a lister that is not in the map.
    void Listed(const AmoObject& lister, std::uint32_t id);
    void Unlisted(const AmoObject& lister, std::uint32_t id);

private:
    bool Holds(const AmoObject& object) const;
    // Each id that the lister lists, once per listing.
    template <class Visit>
    static void ForEachListed(const AmoObject& lister, Visit&& visit);
    void Drop(std::uint32_t id, std::uint32_t listerId);

    // The objects keyed by their own ids: a slot holds the pointer alone.
    struct ById {
        using is_transparent = void;
        std::size_t operator()(std::uint32_t id) const { return id; }
        std::size_t operator()(const std::shared_ptr<AmoObject>& object) const { return object->GetObjectID(); }
        bool operator()(const std::shared_ptr<AmoObject>& a, const std::shared_ptr<AmoObject>& b) const
        {
            return a->GetObjectID() == b->GetObjectID();
        }
        bool operator()(std::uint32_t id, const std::shared_ptr<AmoObject>& object) const
        {
            return id == object->GetObjectID();
        }
        bool operator()(const std::shared_ptr<AmoObject>& object, std::uint32_t id) const
        {
            return id == object->GetObjectID();
        }
    };
    boost::unordered_flat_set<std::shared_ptr<AmoObject>, ById, ById> objects;
    // The listings by the listers in the map.
    AmoListings listedBy;
    std::uint32_t nextId = 1000000;
};

// The container of all objects.
class AmoDomContainer : public AmoObjectMap {
public:
    std::shared_ptr<AmoObject> GetObjectFromID_ptr(std::uint32_t id) const { return GetObject_ptr(id); }
    template <class T>
    std::shared_ptr<T> GetObjectFromID_ptr(std::uint32_t id) const
    {
        return std::dynamic_pointer_cast<T>(GetObject_ptr(id));
    }
};

// An ordered container that is an object itself. Owned members were made
// by the container's factory; linked members were added by AddSorted.
class AmoEnum : public AmoObject {
public:
    AmoEnum(std::uint32_t type, std::uint32_t id, std::string name, std::shared_ptr<AmoDomContainer> map);
    bool IsTypeOf(std::uint32_t typeId) const override;

    std::size_t GetSize() const { return members.size(); }
    // Empty for a free position or a type that does not match (1 = any).
    std::shared_ptr<AmoObject> GetObjectAt_ptr(std::size_t position, std::uint32_t typeFilter = AmoType::Any) const;
    std::shared_ptr<AmoObject> GetObjectByName_ptr(std::string_view name, std::uint32_t typeFilter) const;
    template <class T>
    std::shared_ptr<T> GetObjectByName_ptr(std::string_view name) const;
    std::vector<std::shared_ptr<AmoObject>> GetObjects_ptr(std::uint32_t typeFilter) const;
    // Every object the listing yields for the type of T, converted; an
    // object of another class keeps an empty entry.
    template <class T>
    std::vector<std::shared_ptr<T>> GetObjects_ptr() const;

    // Adds an object this container owns (used by factories). Refused
    // (false, the container unchanged) for no object or an id the
    // container holds already.
    bool AddOwned(const std::shared_ptr<AmoObject>& object, std::string sortIndex = {});
    // Creates an object this container owns: a fresh id for AMO_INVALID_ID
    // or a taken one, filed in the map of all objects, appended with the
    // next sort index. Empty when the map is gone or the container holds
    // the id already.
    template <class T, class... Args>
    std::shared_ptr<T> CreateMember(std::uint32_t id, Args&&... args);
    // Links an object; a second link of the same object updates its index.
    bool AddSorted(const AmoObject* object, const std::string& sortIndex);
    std::string GetSortIndexByID(std::uint32_t id) const;
    // A sort index after every member's: one above the largest decimal index.
    std::string GetNextSortIndex() const;
    // Gives each member whose id is a key the map's sort index, then reorders.
    void UpdateSortIndices(const std::map<std::uint32_t, std::string>& sortIndices);
    bool Contains(std::uint32_t id) const;
    // Unlinks a member.
    bool Remove(std::uint32_t id);
    // Unlinks a member and deletes it from the object model when owned.
    bool Delete(std::uint32_t id);
    // Deletes every owned member (recursively through owned containers) and
    // unlinks the linked ones.
    void DeleteAll(int deleteMode = 1);

    AmoDomContainer& GetObjectMap() const { return *map.lock(); }

protected:
    // A sort index: a decimal without leading zeros of up to 18 digits as
    // its number, any other text as the slot of its copy in sortTexts
    // (with textKey set).
    using SortKey = std::uint64_t;
    static constexpr SortKey textKey = SortKey(1) << 63;
    struct Member {
        std::uint32_t id;
        bool owned;
        SortKey sortKey;
    };
    // In sort order; every change goes through Insert and Erase, which keep
    // the index by id. Taking members from either end (emptying a container
    // front to back or back to front) moves no others.
    using Members = Lurn::FrontErasableVector<Member>;
    Members members;
    std::weak_ptr<AmoDomContainer> map;

private:
    friend class AmoObjectMap;
    void Sort();
    // Appends a member that sorts at or past the last one, otherwise inserts
    // it after the members that do not sort after it. The id is new to the
    // container.
    void Insert(std::uint32_t id, std::string sortIndex, bool owned);
    void Erase(Members::iterator member);
    Members::iterator Find(std::uint32_t id);
    SortKey MakeKey(std::string sortIndex);
    // Gives back a text's slot.
    void Release(SortKey key);
    void Rekey(Member& member, const std::string& sortIndex);
    std::string Text(SortKey key) const;
    bool SortsBefore(SortKey a, SortKey b) const;

    // Empty for an id the enum does not hold.
    std::optional<SortKey> KeyOf(std::uint32_t id) const;

    // The sort key of each member by id, from `indexFrom` members on (a
    // search of fewer members costs less than the room of an index); it
    // is empty or holds every member.
    boost::unordered_flat_map<std::uint32_t, SortKey> sortKeyById;
    static constexpr std::size_t indexFrom = 16;
    // The sort indexes that are no numbers, and the slots free for reuse.
    struct SortTexts {
        std::vector<std::string> texts;
        std::vector<std::uint32_t> free;
    };
    std::unique_ptr<SortTexts> sortTexts;
    // One above the largest decimal sort index, while known.
    mutable std::optional<unsigned long long> nextSortIndex;
};

template <class T, class... Args>
std::shared_ptr<T> AmoEnum::CreateMember(std::uint32_t id, Args&&... args)
{
    auto m = map.lock();
    if (!m)
        return nullptr;
    if (id == AMO_INVALID_ID || m->Contains(id))
        id = m->NewId();
    if (Contains(id))
        return nullptr;
    auto object = std::make_shared<T>(id, std::forward<Args>(args)...);
    object->container = m;
    m->Insert(object);
    AddOwned(object, std::to_string(GetSize() + 1));
    return object;
}

template <class T>
struct AmoTypeOf;

template <class T>
std::shared_ptr<T> AmoEnum::GetObjectByName_ptr(std::string_view name) const
{
    return std::dynamic_pointer_cast<T>(GetObjectByName_ptr(name, AmoTypeOf<T>::value));
}

template <class T>
std::vector<std::shared_ptr<T>> AmoEnum::GetObjects_ptr() const
{
    std::vector<std::shared_ptr<T>> result;
    for (const auto& object : GetObjects_ptr(AmoTypeOf<T>::value))
        result.push_back(std::dynamic_pointer_cast<T>(object));
    return result;
}

// Ids of objects, looked up in the object map. Not an object itself.
class AmoIdArray {
public:
    explicit AmoIdArray(std::weak_ptr<AmoDomContainer> map) : map(std::move(map)) {}

    std::size_t GetCount() const { return ids.size(); }
    std::uint32_t GetObjectIDAt(std::size_t index) const { return index < ids.size() ? ids[index] : 0; }
    // Empty past the end, for a dangling id or a type that does not match
    // (0 and 1 = any).
    std::shared_ptr<AmoObject> GetObjectAt_ptr(std::size_t index, std::uint32_t typeFilter = 0) const;
    template <class T>
    std::shared_ptr<T> GetObjectAt_ptr(std::size_t index) const
    {
        return std::dynamic_pointer_cast<T>(GetObjectAt_ptr(index, 0));
    }
    // Every object of the array, converted, in array order; an object of
    // another class keeps an empty entry.
    template <class T>
    std::vector<std::shared_ptr<T>> GetObjects_ptr() const
    {
        std::vector<std::shared_ptr<T>> result;
        result.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            result.push_back(GetObjectAt_ptr<T>(i));
        return result;
    }
    // The first object with that name.
    std::shared_ptr<AmoObject> Get_ptr(std::string_view name) const;

    bool Add(std::uint32_t id);
    bool Add(const AmoObject& object) { return Add(object.GetObjectID()); }
    bool Remove(std::uint32_t id);
    void RemoveAll()
    {
        ids.clear();
        Changed();
    }
    const AmoIdList& Ids() const { return ids; }

    // The key of a name in the name index; names may share one.
    static std::uint32_t NameHash(std::string_view name);
    // Arrays shorter than this (a channel's few data points) are searched
    // in full: cheaper than making and keeping a name index.
    static constexpr std::size_t indexFrom = 9;

private:
    void IndexNames() const;
    // The first object of that name, by a pass over the array in order.
    std::shared_ptr<AmoObject> FirstNamed(const AmoDomContainer& map, std::string_view name) const;
    // A removal: the name index is rebuilt at the next lookup.
    void Changed()
    {
        if (nameIndex)
            nameIndex->stale = true;
    }

    std::weak_ptr<AmoDomContainer> map;
    AmoIdList ids;
    bool IndexCurrent() const;

    // Name lookups in an array of indexFrom ids or more go through an index
    // of the first id per name hash, made by the first such lookup (most
    // arrays never see one). An add keeps it; a
    // removal or a rename of an indexed object has it rebuilt at the next
    // lookup, as has a hit whose object is gone or renamed. A hit of another
    // name with the same hash falls back to a pass over the array.
    struct NameIndex {
        bool stale = false;
        std::uint64_t renames = 0;
        boost::unordered_flat_map<std::uint32_t, std::uint32_t> firsts;
    };
    mutable std::unique_ptr<NameIndex> nameIndex;
};
