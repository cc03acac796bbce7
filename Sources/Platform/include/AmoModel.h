#pragma once
// The classes of the object model that the plug-in fills.

#include "AmoObject.h"
#include "KnxTypes.h"

#include <string>
#include <unordered_map>

class AmoDevice;
class AmoComponent;

class AmoDP : public AmoObject {
public:
    AmoDP(std::uint32_t type, std::uint32_t id, std::string name) : AmoObject(type, id, std::move(name)) {}
    bool IsTypeOf(std::uint32_t typeId) const override { return typeId == AmoType::DP || AmoObject::IsTypeOf(typeId); }
};

class AmoKnxDP : public AmoDP {
public:
    AmoKnxDP(std::uint32_t id, std::string name) : AmoDP(AmoType::KnxDP, id, std::move(name)) {}
    KNXADR address;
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
};

class AmoChannel : public AmoObject {
public:
    AmoChannel(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoObject(AmoType::Channel, id, std::move(name)), dataPoints(std::move(map))
    {
    }
    AmoIdArray& DataPoints() { return dataPoints; }
    const AmoIdArray& DataPoints() const { return dataPoints; }
    std::string channelTypeUrn;
    std::weak_ptr<AmoDevice> device;
    std::weak_ptr<AmoComponent> component;

private:
    AmoIdArray dataPoints;
};

class AmoComponent : public AmoObject {
public:
    AmoComponent(std::uint32_t id, std::string name, std::weak_ptr<AmoDomContainer> map)
        : AmoObject(AmoType::Component, id, std::move(name)), channels(map), channelRefs(map)
    {
    }
    std::string typeUrn;
    AmoIdArray channels;
    AmoIdArray channelRefs;
    std::weak_ptr<AmoObject> parent;
    std::weak_ptr<AmoComponent> owningComponent;
};

class AmoDevice : public AmoObject {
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

class AmoUser : public AmoObject {
public:
    AmoUser(std::uint32_t id, std::string name) : AmoObject(AmoType::User, id, std::move(name)) {}
};

class AmoUsers : public AmoEnum {
public:
    AmoUsers(std::uint32_t id, std::shared_ptr<AmoDomContainer> map)
        : AmoEnum(AmoType::Users, id, "Users", std::move(map))
    {
    }
};

class AmoApplication : public AmoObject {
public:
    AmoApplication(std::uint32_t id, std::string name) : AmoObject(AmoType::Application, id, std::move(name)) {}
    std::string codeWord;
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
            std::shared_ptr<AmoApplications> applications)
        : AmoObject(AmoType::Root, id, "Root"), devices(std::move(devices)), users(std::move(users)),
          applications(std::move(applications))
    {
    }
    std::shared_ptr<AmoDevices> GetDevices_ptr() const { return devices; }
    std::shared_ptr<AmoUsers> GetUsers_ptr() const { return users; }
    std::shared_ptr<AmoApplications> GetApplications_ptr() const { return applications; }

private:
    std::shared_ptr<AmoDevices> devices;
    std::shared_ptr<AmoUsers> users;
    std::shared_ptr<AmoApplications> applications;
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
