#pragma once
// Project-level objects of the object model and their containers: object
// and channel references, channel connectors, mappings and views with their
// data point views, typed elements and user groups. The root hands out one
// container of each kind.

#include "AmoLinkedIds.h"
#include "AmoObject.h"
#include "SharedText.h"
#include "SparseText.h"
#include "UserManager.h"

#include <vector>
#include "AmoParameterSet.h"

class AmoObjectRef : public AmoObject {
public:
    AmoObjectRef(std::uint32_t id, std::string name) : AmoObject(AmoType::ObjectRef, id, std::move(name)) {}
    std::uint8_t GetOperations() const { return operations; }
    void SetOperations(std::uint8_t o) { operations = o; }

private:
    std::uint8_t operations = 0;
};

class AmoObjectRefs : public AmoEnum {
public:
    AmoObjectRefs(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ObjectRefs, id, "ObjectRefs", std::move(map))
    {
    }
};

class AmoChannelRef : public AmoObject, public HasParameterSet {
public:
    AmoChannelRef(std::uint32_t id, std::string name) : AmoObject(AmoType::ChannelRef, id, std::move(name)) {}
    std::uint32_t owningComponentId = AMO_INVALID_ID;
    std::uint32_t channelId = AMO_INVALID_ID;
    std::string channelType;
    std::string smartIndex;
};

class AmoChannelRefs : public AmoEnum {
public:
    AmoChannelRefs(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelRefs, id, "ChannelRefs", std::move(map))
    {
    }
    // A new reference owned by the container; empty when refused.
    std::shared_ptr<AmoChannelRef> AddChannelRef_ptr(const std::string& logicalName, const std::string& entityName,
                                                     const std::string& smartIndex, std::uint32_t id);
    bool addChannelRefResult = true; // stand-in control
};

class AmoChannel;
class AmoChannelMapping;

class AmoChannelConnector : public AmoObject, public HasParameterSet {
public:
    AmoChannelConnector(std::uint32_t id, std::string name)
        : AmoObject(AmoType::ChannelConnector, id, std::move(name))
    {
    }
    // Members by DOM id; a second addition of one member is stored once.
    bool AddChannel(const AmoChannel& channel);
    bool AddChannelMapping(const AmoChannelMapping& mapping);
    const std::vector<std::uint32_t>& Channels() const { return channels; }
    const std::vector<std::uint32_t>& ChannelMappings() const { return mappings; }

private:
    std::vector<std::uint32_t> channels;
    std::vector<std::uint32_t> mappings;
};

class AmoChannelConnectors : public AmoEnum {
public:
    AmoChannelConnectors(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelConnectors, id, "ChannelConnectors", std::move(map))
    {
    }
    // A new connector this container owns; empty without an object map.
    std::shared_ptr<AmoChannelConnector> AddChannelConnector_ptr(const std::string& name, std::uint32_t id);
};

class AmoDPView : public AmoObject {
public:
    AmoDPView(std::uint32_t id, std::string name) : AmoObject(AmoType::DPView, id, std::move(name)) {}
    // The data point shown (0: none); empty when it is not in the model.
    std::shared_ptr<AmoObject> GetDataPoint() const;
    std::uint32_t dataPointId = AMO_INVALID_ID;
    std::int32_t index = 0;
    std::string dpTypeUrn;
};

class AmoDPViews : public AmoEnum {
public:
    AmoDPViews(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::DPViews, id, "DPViews", std::move(map))
    {
    }
    // A new data point view this container owns; empty without an object map.
    std::shared_ptr<AmoDPView> AddDPView_ptr(const std::string& name, std::uint32_t dpId, int index,
                                             const std::string& dpTypeUrn, int, const std::string& entityName,
                                             std::uint32_t id);
};

// What channel views and channel mappings share.
class IAmoChannelViewBase {
public:
    virtual ~IAmoChannelViewBase() = default;
    virtual const std::string& GetChannelTypeUrn() const = 0;
    virtual AmoDPViews& DPViews() = 0;
    // The container of the data point views, itself an object of the model;
    // empty for a view made without one.
    virtual std::shared_ptr<AmoDPViews> GetDPViews_ptr() const = 0;
    // The container when it exists already; asking for it makes none.
    virtual std::shared_ptr<AmoDPViews> ExistingDPViews() const = 0;
    virtual std::uint32_t GetObjectID() const = 0;
};

// The data point views of a view that a container's factory made: most
// views have none, so the container is made by the first request for it,
// filed in the object map while the owner is.
std::shared_ptr<AmoDPViews> MakeDPViews(const AmoObject& owner);

// Their data point views, a container of its own in the object model.
template <class T>
class AmoChannelViewBase : public IAmoChannelViewBase {
public:
    AmoDPViews& DPViews() override { return *GetDPViews_ptr(); }
    std::shared_ptr<AmoDPViews> GetDPViews_ptr() const override
    {
        if (!dpViews && makesDPViews)
            dpViews = MakeDPViews(static_cast<const T&>(*this));
        return dpViews;
    }
    std::shared_ptr<AmoDPViews> ExistingDPViews() const override { return dpViews; }
    const std::string& GetChannelTypeUrn() const override { return static_cast<const T&>(*this).channelTypeUrn; }
    std::uint32_t GetObjectID() const override { return static_cast<const T&>(*this).AmoObject::GetObjectID(); }
    mutable std::shared_ptr<AmoDPViews> dpViews;
    // Set by the factories: GetDPViews_ptr makes the container when missing.
    bool makesDPViews = false;
};

class AmoChannelView : public AmoObject, public HasParameterSet, public AmoChannelViewBase<AmoChannelView> {
public:
    AmoChannelView(std::uint32_t id, std::string name) : AmoObject(AmoType::ChannelView, id, std::move(name)) {}
    using AmoObject::GetObjectID;
    std::uint32_t channelId = AMO_INVALID_ID;
    SharedText channelTypeUrn;
    std::string urn;
    std::int32_t iconId = -1;
    SparseText smartIndex;
    std::string fullName;
    bool userRestricted = false;
    std::uint32_t timerChannelId = AMO_INVALID_ID;
    Auth::ObjectRights rights;
};

class AmoChannelViews : public AmoEnum {
public:
    AmoChannelViews(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelViews, id, "ChannelViews", std::move(map))
    {
    }
    // A new channel view this container owns, with its data point views;
    // empty without an object map.
    std::shared_ptr<AmoChannelView> AddChannelView_ptr(const std::string& logicalName, std::uint32_t channelId,
                                                       const std::string& typeUrn, const std::string& urn, int iconId,
                                                       const std::string& entityName, const std::string& smartIndex,
                                                       std::uint32_t id);
};

class AmoChannelMapping : public AmoObject, public HasParameterSet, public AmoChannelViewBase<AmoChannelMapping> {
public:
    AmoChannelMapping(std::uint32_t id, std::string name)
        : AmoObject(AmoType::ChannelMapping, id, std::move(name))
    {
    }
    using AmoObject::GetObjectID;
    std::uint32_t channelId = AMO_INVALID_ID;
    SharedText channelTypeUrn;
    std::string urn;
    SparseText smartIndex;
};

class AmoChannelMappings : public AmoEnum {
public:
    AmoChannelMappings(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelMappings, id, "ChannelMappings", std::move(map))
    {
    }
    // A new channel mapping this container owns, with its data point views;
    // empty without an object map.
    std::shared_ptr<AmoChannelMapping> AddChannelMapping_ptr(const std::string& logicalName, std::uint32_t channelId,
                                                             const std::string& typeUrn, const std::string& urn,
                                                             const std::string& entityName,
                                                             const std::string& smartIndex, std::uint32_t id);
};

// A node of the tree of locations, trades, profiles and the like; its
// entries are typed elements, components and other objects.
class AmoTypedElement : public AmoEnum, public HasParameterSet {
public:
    AmoTypedElement(std::uint32_t id, std::string name, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::TypedElement, id, std::move(name), std::move(map))
    {
    }
    bool IsTypeOf(std::uint32_t typeId) const override
    {
        return typeId == AmoType::TypedElement || AmoEnum::IsTypeOf(typeId);
    }
    // A new child typed element this one owns; empty without an object map.
    std::shared_ptr<AmoTypedElement> AddTypedElement_ptr(const std::string& logicalName, const std::string& type,
                                                         const std::string& subtype, int iconId,
                                                         const std::string& entityName, const std::string& smartIndex,
                                                         std::uint32_t id);
    std::string type;
    std::string subtype;
    std::int32_t iconId = 0;
    std::uint32_t parentId = AMO_INVALID_ID;
    SparseText smartIndex;
};

class AmoGroup : public AmoObject {
public:
    AmoGroup(std::uint32_t id, std::string name) : AmoObject(AmoType::Group, id, std::move(name)) {}
    // Links to users by DOM id; a second link is ignored.
    bool AddUser(std::uint32_t userId);
    bool DelUser(std::uint32_t userId);
    std::vector<std::uint32_t> Users() const { return users.Ids(); }

private:
    AmoLinkedIds users;
};

class AmoGroups : public AmoEnum {
public:
    AmoGroups(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Groups, id, "Groups", std::move(map))
    {
    }
    // A new group this container owns; empty without an object map.
    std::shared_ptr<AmoGroup> AddGroup_ptr(std::uint32_t id, const std::string& name);
};
