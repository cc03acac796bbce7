#pragma once
// The classes of the object model that the plug-in fills.

#include "AmoLinkedIds.h"
#include "AmoObject.h"
#include "AmoParameterSet.h"
#include "AmoMapEntries.h"
#include "AmoValue.h"
#include "KnxTypes.h"
#include "SharedText.h"
#include "SparseText.h"

#include <string>

class IChannelDef;
#include <unordered_map>

class AmoDevice;
class AmoComponent;
class AmoChannel;
class AmoCondition;
class AmoObjectRefs;
class AmoChannelRefs;
class AmoChannelConnectors;
class AmoChannelMappings;
class AmoChannelViews;
class AmoTypedElement;
class AmoGroups;

class AmoDP : public AmoObject {
public:
    AmoDP(std::uint32_t type, std::uint32_t id, std::string name);
    ~AmoDP() override;
    bool IsTypeOf(std::uint32_t typeId) const override { return typeId == AmoType::DP || AmoObject::IsTypeOf(typeId); }
    // The channel the data point belongs to; empty when none.
    std::shared_ptr<AmoChannel> GetChannel_ptr() const { return channel.lock(); }
    std::weak_ptr<AmoChannel> channel;

    // Value properties (data points: value types, defaults, operations).
    enum DEFAULT_VALUE_INIT : std::uint8_t { none = 0, defaultvalue = 1, readonstart = 2, always = 3 };
    using AmoValueSubType = std::uint16_t;
    // 0 ("None") for an unknown name.
    static AmoValueSubType GetValueSubTypeFromName(std::string_view name);
    // "None" for 0 and for an unknown subtype.
    static std::string GetNameFromValueSubType(AmoValueSubType subType);
    // "None", "DefaultValue", "ReadOnStart" or "Always".
    static std::string GetNameFromDefaultValueInit(DEFAULT_VALUE_INIT init);
    AmoValueType GetValueType() const { return properties.valueType; }
    void SetValueType(AmoValueType type) { properties.valueType = type; }
    AmoValueSubType GetValueSubType() const { return properties.valueSubType; }
    void SetValueSubType(AmoValueSubType subType) { properties.valueSubType = subType; }
    DEFAULT_VALUE_INIT GetDefaultValueInitType() const { return properties.defaultValueInit; }
    void SetDefaultValueInitType(DEFAULT_VALUE_INIT init) { properties.defaultValueInit = init; }
    const AMOVALUE& GetDefaultValue() const { return properties.defaultValue; }
    void SetDefaultValue(AMOVALUE v) { properties.defaultValue = std::move(v); }
    std::uint8_t GetOperations() const { return properties.operations; } // 1 read, 2 write, 4 event
    void SetOperations(std::uint8_t o) { properties.operations = o; }
    bool SaveValue() const { return properties.saveValue; }
    void SaveValue(bool save) { properties.saveValue = save; }
    virtual AMOVALUE GetValue() const { return properties.value; }
    // Sets the current value (journaled by the stand-in).
    virtual bool SetValue(const AMOVALUE& newValue, bool notify, bool force, const std::string& source);
    bool eventAlways = true;
    bool permitReadFromBus = false;
    // The fields that most data points leave at their defaults: they take
    // one pointer until a first change.
    struct Extras {
        std::uint64_t cacheTimeout = 0; // ms
        std::uint64_t pollingTime = 0;  // ms
        // Empty on most data points that have extras.
        SparseText minProperty, maxProperty, unitProperty, resolutionProperty, rangeProperty, extendedTypeUrn;
        bool operator==(const Extras&) const = default;
    };
    // The defaults while none is set.
    const Extras& GetExtras() const;
    // The fields to change, made by the first call.
    Extras& EditExtras();
    // All of them at once; the defaults take no room.
    void SetExtras(Extras values);

    // The platform's configuration service (ConfigServiceClient.h) keeps a
    // data point's state before it first configures it; the start of a
    // clean-up gives that state back, so that a project's configuration of
    // a data point the device defines ends with the project.
    void KeepUnconfigured();
    void RestoreUnconfigured();

private:
    struct ValueProperties {
        AmoValueType valueType = AmoValueType_Unset;
        AmoValueSubType valueSubType = 0;
        DEFAULT_VALUE_INIT defaultValueInit = none;
        std::uint8_t operations = 0;
        bool saveValue = false;
        AMOVALUE defaultValue;
        AMOVALUE value;
    };
    ValueProperties properties;
    // The fields that the configuration service sets, as references.
    auto ConfigurableFields();
    struct Configurable;
    // What few data points have: extras and the state kept before a first
    // configuration. One pointer for both, made by the first of them.
    struct Rare;
    std::unique_ptr<Rare> rare;
};

class AmoKnxDP : public AmoDP {
public:
    AmoKnxDP(std::uint32_t id, std::string name) : AmoDP(AmoType::KnxDP, id, std::move(name)) {}
    KNXADR address;
    const std::vector<std::uint16_t>& GetListenerAddresses() const { return address.listeners; }
    void RemoveAllListener() { address.listeners.clear(); }
    // "main/middle/sub" (5/3/8 bits), "main/sub" (5/11 bits) or decimal
    // 0..65535; 0 for an empty or invalid text.
    static std::uint16_t AddressFromString(std::string_view text);
    // "main/middle/sub", or "main/sub" when twoLevel is set.
    static std::string StringFromAddress(std::uint16_t address, bool twoLevel);
};

// An internal data point: a variable the device keeps for a channel.
class AmoVarDP : public AmoDP {
public:
    AmoVarDP(std::uint32_t id, std::string name) : AmoDP(AmoType::VarDP, id, std::move(name)) {}
};

// A data point that the device itself provides for a channel.
class AmoDeviceDP : public AmoDP {
public:
    AmoDeviceDP(std::uint32_t id, std::string name) : AmoDP(AmoType::DeviceDP, id, std::move(name)) {}
};

class AmoMapDP : public AmoDP {
public:
    AmoMapDP(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoDP(AmoType::MapDP, id, std::move(name)), sources(map), destinations(map)
    {
    }
    std::uint32_t mapType = 0; // 4 = scene controller, 1 = timer link
    AmoIdArray sources;
    AmoIdArray destinations;

    // Destination entries, scenes and the condition group (AmoFunctionDataPoints.cpp).
    ~AmoMapDP() override;
    bool SetDestinationValue(std::uint32_t id, const AMOVALUE& value);
    bool SetDestinationOppositeValue(std::uint32_t id, const AMOVALUE& value);
    AMOVALUE GetDestinationValue(std::uint32_t id) const;
    AmoMapDestination* FindDestination(std::uint32_t id);
    AmoMapOpposite* FindOpposite(std::uint32_t id);
    // A scene's number; scenes are the controller's destinations.
    std::uint32_t number = 0;
    static constexpr std::uint32_t MaxSceneNumber = 64;
    std::shared_ptr<AmoMapDP> GetSceneByNumber_ptr(std::uint32_t sceneNumber) const;
    // The scene with that number, created when missing; null beyond MaxSceneNumber.
    std::shared_ptr<AmoMapDP> CreateSceneWithNumber_ptr(std::uint32_t sceneNumber, std::uint32_t id, bool enabled);
    // Deletes the scenes and drops the entries and the condition group.
    void ClearSceneSet(bool deleteScenes, bool clearValues);
    void SetCondition(std::unique_ptr<AmoCondition> group);
    AmoCondition* GetCondition() const { return condition.get(); }
    bool destinationValueResult = true; // stand-in control

private:
    std::map<std::uint32_t, AmoMapDestination> destinationEntries;
    std::map<std::uint32_t, AmoMapOpposite> oppositeEntries;
    std::shared_ptr<AmoCondition> condition; // owned; shared only to keep the class incomplete here
};

class AmoChannel : public AmoObject, public HasParameterSet {
public:
    AmoChannel(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoObject(AmoType::Channel, id, std::move(name)), dataPoints(std::move(map))
    {
    }
    AmoIdArray& DataPoints() { return dataPoints; }
    const AmoIdArray& DataPoints() const { return dataPoints; }
    SharedText channelTypeUrn;
    std::weak_ptr<AmoDevice> device;
    std::weak_ptr<AmoComponent> component;
    void SetFieldHandler(std::string handler) { fieldHandler = std::move(handler); }
    const std::string& GetFieldHandler() const { return fieldHandler.Get(); }
    // The link data point of a function channel (AmoFunctionDataPoints.cpp):
    // a new map data point appended to the data points, replacing an earlier one.
    std::shared_ptr<AmoDP> CreateLinkDp_ptr(std::uint32_t type, std::uint32_t count);
    std::shared_ptr<AmoMapDP> GetLinkDp_ptr() const;
    void DeleteLinkDp();
    bool createLinkDpResult = true; // stand-in control

private:
    // Next to the flag above, where it fills what would be padding.
    std::uint32_t linkDpId = 0;
    AmoIdArray dataPoints;
    SparseText fieldHandler;
};

class AmoComponent : public AmoObject, public HasParameterSet {
public:
    AmoComponent(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoObject(AmoType::Component, id, std::move(name)), channels(map), channelRefs(map)
    {
    }
    // The outcome of the planning tool's last configuration of the component.
    struct ConfigurationChangeTracking {
        std::string changeId;
        std::string state;
        std::string timestamp;
        std::string successConfigurationId;
    };
    std::shared_ptr<ConfigurationChangeTracking> changeTracking;
    void SetFieldHandler(std::string handler) { fieldHandler = std::move(handler); }
    const std::string& GetFieldHandler() const { return fieldHandler.Get(); }
    std::string typeUrn;
    AmoIdArray channels;
    AmoIdArray channelRefs;
    std::weak_ptr<AmoObject> parent;
    std::weak_ptr<AmoComponent> owningComponent;

private:
    SparseText fieldHandler;
};

class AmoDevice : public AmoObject, public HasParameterSet {
public:
    AmoDevice(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoObject(AmoType::Device, id, std::move(name)), channels(map), components(map)
    {
    }
    AmoIdArray& Channels() { return channels; }
    AmoIdArray& Components() { return components; }
    std::string deviceType;
    std::string firmwareVersion;

private:
    AmoIdArray channels;
    AmoIdArray components;
};

class AmoDevices : public AmoEnum {
public:
    AmoDevices(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Devices, id, "Devices", std::move(map))
    {
    }
};

class AmoUser : public AmoObject, public HasParameterSet {
public:
    AmoUser(std::uint32_t id, std::string name) : AmoObject(AmoType::User, id, std::move(name)) {}
    const std::string& GetDisplayName() const { return displayName; }
    void SetDisplayName(std::string name) { displayName = std::move(name); }
    bool GetPasswordNeedsChangeByUser() const { return passwordNeedsChange; }
    void SetPasswordNeedsChangeByUser(bool value) { passwordNeedsChange = value; }
    // The password hash that the user store holds for the user's name
    // (the store's password entry); empty when it has none.
    std::string GetPasswordHash() const;
    void SetProfileID(std::uint32_t id) { profileId = id; }
    std::uint32_t GetProfileID() const { return profileId; }
    // Links to groups by DOM id; a second link is ignored.
    bool AddGroup(std::uint32_t groupId);
    bool DelGroup(std::uint32_t groupId);
    std::vector<std::uint32_t> Groups() const { return groups.Ids(); }

    bool removable = false;
    std::string builtInType;

private:
    std::string displayName;
    bool passwordNeedsChange = false;
    std::uint32_t profileId = 0xFFFFFFFF;
    AmoLinkedIds groups;
};

class AmoUsers : public AmoEnum {
public:
    AmoUsers(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Users, id, "Users", std::move(map))
    {
    }
    // A new user this container owns; empty without an object map.
    std::shared_ptr<AmoUser> AddUser_ptr(std::uint32_t id, const std::string& name);
};

class AmoApplication : public AmoObject {
public:
    AmoApplication(std::uint32_t id, std::string name) : AmoObject(AmoType::Application, id, std::move(name)) {}
    std::uint32_t codeWord = 0;
    std::string applicationType;
    std::string entityId;
    std::string directory;
};

class AmoApplications : public AmoEnum {
public:
    AmoApplications(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Applications, id, "Applications", std::move(map))
    {
    }
    // A new application owned by the container; empty when refused.
    std::shared_ptr<AmoApplication> AddApplication_ptr(std::uint32_t id);
    bool addApplicationResult = true; // stand-in control
};

class AmoProjectPart : public AmoObject {
public:
    AmoProjectPart(std::uint32_t id, std::string name) : AmoObject(AmoType::ProjectPart, id, std::move(name)) {}
};

class AmoProjectParts : public AmoEnum {
public:
    AmoProjectParts(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::ProjectParts, id, "ProjectParts", std::move(map))
    {
    }
    // Creates a part of that name (also when one of the name exists).
    std::shared_ptr<AmoProjectPart> AddProjectPart_ptr(const std::string& name, std::uint32_t id);
};

template <> struct AmoTypeOf<AmoObject> { static constexpr std::uint32_t value = AmoType::Any; };
template <> struct AmoTypeOf<AmoDevice> { static constexpr std::uint32_t value = AmoType::Device; };
template <> struct AmoTypeOf<AmoUser> { static constexpr std::uint32_t value = AmoType::User; };
template <> struct AmoTypeOf<AmoChannel> { static constexpr std::uint32_t value = AmoType::Channel; };
template <> struct AmoTypeOf<AmoApplication> { static constexpr std::uint32_t value = AmoType::Application; };
template <> struct AmoTypeOf<AmoComponent> { static constexpr std::uint32_t value = AmoType::Component; };

// The project level of the object model: hands out the containers.
class AmoRoot : public AmoObject {
public:
    AmoRoot(std::uint32_t id, std::shared_ptr<AmoDevices> devices, std::shared_ptr<AmoUsers> users,
            std::shared_ptr<AmoApplications> applications, std::shared_ptr<AmoProjectParts> projectParts)
        : AmoObject(AmoType::Root, id, "Root"), devices(std::move(devices)), users(std::move(users)),
          applications(std::move(applications)), projectParts(std::move(projectParts))
    {
    }
    std::shared_ptr<AmoProjectParts> GetProjectParts_ptr() const { return projectParts; }
    std::shared_ptr<AmoDevices> GetDevices_ptr() const { return devices; }
    std::shared_ptr<AmoUsers> GetUsers_ptr() const { return users; }
    std::shared_ptr<AmoApplications> GetApplications_ptr() const { return applications; }
    // The project's references, connectors, mappings, views, typed elements
    // and groups (classes in AmoProjectObjects.h).
    std::shared_ptr<AmoObjectRefs> GetObjectRefs_ptr() const { return objectRefs; }
    std::shared_ptr<AmoChannelRefs> GetChannelRefs_ptr() const { return channelRefs; }
    std::shared_ptr<AmoChannelConnectors> GetChannelConnectors_ptr() const { return channelConnectors; }
    std::shared_ptr<AmoChannelMappings> GetChannelMappings_ptr() const { return channelMappings; }
    std::shared_ptr<AmoChannelViews> GetChannelViews_ptr() const { return channelViews; }
    std::shared_ptr<AmoTypedElement> GetTypedElementRoot_ptr() const { return typedElementRoot; }
    std::shared_ptr<AmoGroups> GetGroups_ptr() const { return groups; }

private:
    friend class AmoDOM;
    std::shared_ptr<AmoObjectRefs> objectRefs;
    std::shared_ptr<AmoChannelRefs> channelRefs;
    std::shared_ptr<AmoChannelConnectors> channelConnectors;
    std::shared_ptr<AmoChannelMappings> channelMappings;
    std::shared_ptr<AmoChannelViews> channelViews;
    std::shared_ptr<AmoTypedElement> typedElementRoot;
    std::shared_ptr<AmoGroups> groups;
    std::shared_ptr<AmoDevices> devices;
    std::shared_ptr<AmoUsers> users;
    std::shared_ptr<AmoApplications> applications;
    std::shared_ptr<AmoProjectParts> projectParts;
};

// The object model: owns every object and container.
class AmoDOM {
public:
    // Hands the KNX addresses of data points and object references to the model.
    class DataPointKnxAddressHandler {
    public:
        void SetDataPointKnxAddressMap(std::unordered_map<std::uint32_t, KNXADR>&& map);
        void ClearDataPointKnxAddressMap();
        std::optional<KNXADR> GetKnxAddressInformation(std::uint32_t id) const;
        const std::unordered_map<std::uint32_t, KNXADR>& Map() const { return addresses; }

    private:
        std::unordered_map<std::uint32_t, KNXADR> addresses;
    };

    // URNs of the model's objects.
    class UrnRegistry {
    public:
        void Register(const std::string& urn, std::uint32_t id);
        // All ones when the URN is unknown.
        std::uint32_t GetId(std::string_view urn) const;
        // Empty when the object has no URN.
        std::string GetUrn(std::uint32_t id) const;
        void Remove(std::uint32_t id);

    private:
        std::map<std::string, std::uint32_t, std::less<>> ids;
        std::map<std::uint32_t, std::string> urns;
    };

    AmoDOM();

    UrnRegistry& Urns() { return urns; }
    const UrnRegistry& Urns() const { return urns; }

    std::shared_ptr<AmoDomContainer> GetContainer() const { return container; }
    AmoDomContainer& GetObjectMap() const { return *container; }
    std::shared_ptr<AmoRoot> GetRoot_ptr() const { return root; }
    DataPointKnxAddressHandler& GetDataPointKnxAddressHandler() { return knxAddresses; }
    const DataPointKnxAddressHandler& GetDataPointKnxAddressHandler() const { return knxAddresses; }
    // The model's own channel-definition library; none unless the host sets one.
    IChannelDef* GetChannelDef() const { return channelDef; }
    IChannelDef* channelDef = nullptr;

    // Creates an object, gives it an id (a fresh one for AMO_INVALID_ID)
    // and files it in the map of all objects.
    template <class T, class... Args>
    std::shared_ptr<T> Create(std::uint32_t id, Args&&... args)
    {
        if (id == AMO_INVALID_ID || container->Contains(id))
            id = container->NewId();
        auto object = MakeObject<T>(id, std::forward<Args>(args)...);
        object->container = container;
        container->Insert(object);
        return object;
    }

private:
    template <class T, class... Args>
    std::shared_ptr<T> MakeObject(std::uint32_t id, Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, std::uint32_t, Args..., std::weak_ptr<AmoDomContainer>>)
            return std::make_shared<T>(id, std::forward<Args>(args)..., std::weak_ptr<AmoDomContainer>(container));
        else if constexpr (std::is_constructible_v<T, std::uint32_t, Args..., std::shared_ptr<AmoDomContainer>>)
            return std::make_shared<T>(id, std::forward<Args>(args)..., container);
        else
            return std::make_shared<T>(id, std::forward<Args>(args)...);
    }

    std::shared_ptr<AmoDomContainer> container;
    std::shared_ptr<AmoRoot> root;
    DataPointKnxAddressHandler knxAddresses;
    UrnRegistry urns;
};

// The platform's runtime.
class AmoRT {
public:
    bool IsRunning() const { return running; }
    bool Halt();
    bool Run();

    // Stand-in controls.
    bool running = true;
    bool haltResult = true;
    bool runResult = true;
};
