#pragma once
// Project-level objects of the object model and their containers: object
// and channel references, channel connectors, mappings and views with their
// data point views, typed elements and user groups. The root hands out one
// container of each kind.

#include "AmoObject.h"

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

class AmoChannelRef : public AmoObject {
public:
    AmoChannelRef(std::uint32_t id, std::string name) : AmoObject(AmoType::ChannelRef, id, std::move(name)) {}
    std::uint32_t owningComponentId = AMO_INVALID_ID;
    std::uint32_t channelId = AMO_INVALID_ID;
    std::string channelType;
};

class AmoChannelRefs : public AmoEnum {
public:
    AmoChannelRefs(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelRefs, id, "ChannelRefs", std::move(map))
    {
    }
};

class AmoChannelConnector : public AmoObject {
public:
    AmoChannelConnector(std::uint32_t id, std::string name)
        : AmoObject(AmoType::ChannelConnector, id, std::move(name))
    {
    }
};

class AmoChannelConnectors : public AmoEnum {
public:
    AmoChannelConnectors(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelConnectors, id, "ChannelConnectors", std::move(map))
    {
    }
};

class AmoDPView : public AmoObject {
public:
    AmoDPView(std::uint32_t id, std::string name) : AmoObject(AmoType::DPView, id, std::move(name)) {}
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
};

// What channel views and channel mappings share: their data point views,
// a container of its own in the object model.
template <class T>
class AmoChannelViewBase {
public:
    AmoDPViews& DPViews() { return *dpViews; }
    std::shared_ptr<AmoDPViews> dpViews;
};

class AmoChannelView : public AmoObject, public AmoChannelViewBase<AmoChannelView> {
public:
    AmoChannelView(std::uint32_t id, std::string name) : AmoObject(AmoType::ChannelView, id, std::move(name)) {}
    std::uint32_t channelId = AMO_INVALID_ID;
    std::string channelTypeUrn;
};

class AmoChannelViews : public AmoEnum {
public:
    AmoChannelViews(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelViews, id, "ChannelViews", std::move(map))
    {
    }
};

class AmoChannelMapping : public AmoObject, public AmoChannelViewBase<AmoChannelMapping> {
public:
    AmoChannelMapping(std::uint32_t id, std::string name)
        : AmoObject(AmoType::ChannelMapping, id, std::move(name))
    {
    }
    std::uint32_t channelId = AMO_INVALID_ID;
    std::string channelTypeUrn;
};

class AmoChannelMappings : public AmoEnum {
public:
    AmoChannelMappings(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ChannelMappings, id, "ChannelMappings", std::move(map))
    {
    }
};

// A node of the tree of locations, trades, profiles and the like; its
// entries are typed elements, components and other objects.
class AmoTypedElement : public AmoEnum {
public:
    AmoTypedElement(std::uint32_t id, std::string name, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::TypedElement, id, std::move(name), std::move(map))
    {
    }
    bool IsTypeOf(std::uint32_t typeId) const override
    {
        return typeId == AmoType::TypedElement || AmoEnum::IsTypeOf(typeId);
    }
    std::string type;
    std::string subtype;
    std::int32_t iconId = 0;
    std::uint32_t parentId = AMO_INVALID_ID;
};

class AmoGroup : public AmoObject {
public:
    AmoGroup(std::uint32_t id, std::string name) : AmoObject(AmoType::Group, id, std::move(name)) {}
};

class AmoGroups : public AmoEnum {
public:
    AmoGroups(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Groups, id, "Groups", std::move(map))
    {
    }
};
