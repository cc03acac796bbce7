#pragma once
// The skeleton of a project in a configuration directory, written by tests:
// the project "p1" with its KNX part "pp1", the own device "Own" (entity id
// "d1", type "Server" 2.0) with its sub-device "s1" and the peer device
// "Peer" ("d2", type "Panel" 1.0). Each test adds the files it is about.

#include "ProjectXml.h"
#include "StandInFixture.h"

#include <boost/filesystem/path.hpp>
#include <string>
#include <utility>

namespace TestSupport {

class ProjectSkeleton {
public:
    explicit ProjectSkeleton(boost::filesystem::path configurationDirectory)
        : directory(std::move(configurationDirectory))
    {
    }

    boost::filesystem::path Projects() const { return directory / "projects"; }
    boost::filesystem::path Project(const std::string& id = "p1") const { return Projects() / ("$" + id); }
    boost::filesystem::path Part() const { return Project() / "projectparts" / "$pp1"; }
    boost::filesystem::path OwnDevice() const { return Part() / "devices" / "$d1"; }
    boost::filesystem::path SubDevice() const { return OwnDevice() / "subdevices" / "$s1"; }

    void WriteProject(const std::string& id = "p1", const std::string& extra = "") const
    {
        WriteFile(Project(id).string() + ".xml", ProjectFile(id, Child("RecommendedUpdatesAlways", "true") + extra));
    }
    // The part with the own device (under the logical name) and the peer.
    void WriteDevices(const std::string& ownName = "Own") const
    {
        WriteFile(Part().string() + ".xml",
                  Element("ProjectPart", Child("EntityId", "pp1") + Child("SystemType", "KNX") +
                                             Child("GroupAddressStyle", "ThreeLevel")));
        WriteFile(OwnDevice().string() + ".xml",
                  Element("Device", Child("EntityId", "d1") + Child("LogicalName", ownName) +
                                        Child("DeviceType", "Server") + Child("FirmwareVersion", "2.0")));
        WriteFile(Part() / "devices" / "$d2.xml",
                  Element("Device", Child("EntityId", "d2") + Child("LogicalName", "Peer") +
                                        Child("DeviceType", "Panel") + Child("FirmwareVersion", "1.0")));
    }
    void WriteSubDevice(const std::string& name = "Sub", const std::string& extra = "") const
    {
        WriteFile(SubDevice().string() + ".xml",
                  Element("Device", Child("EntityId", "s1") + Child("LogicalName", name) + extra));
    }
    void WriteChannel(const std::string& id, const std::string& name, const std::string& type,
                      const std::string& extra = "") const
    {
        WriteFile(SubDevice() / "channels" / ("$" + id + ".xml"),
                  Element("Channel", Child("EntityId", id) + Child("ChannelTypeUrn", type) + Child("LogicalName", name) +
                                         Child("EntityName", name + " entity") + extra));
    }
    // The project, the part with both devices and the sub-device "Sub".
    void Write() const
    {
        WriteProject();
        WriteDevices();
        WriteSubDevice();
    }

    const boost::filesystem::path directory;
};

} // namespace TestSupport
