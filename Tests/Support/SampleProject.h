#pragma once
// The shipped sample project (Samples/SmallHouse): copied into a base
// directory, and a device with the software stack that the sample describes
// whose configuration object loads it. Needs EBO_SOURCE_DIR.

#include "Lifecycle/EboConfigLib.h"

#include "BasePlatform.h"
#include "DeviceConfig.h"
#include "DeviceStack.h"

#include <boost/filesystem/operations.hpp>
#include <stdexcept>

namespace TestSupport {

inline boost::filesystem::path SampleDirectory()
{
    return boost::filesystem::path(EBO_SOURCE_DIR) / "Samples" / "SmallHouse";
}

// Copies the sample into BASE/0, the configuration directory a start loads
// when no state file names another.
inline void InstallSample(const boost::filesystem::path& base)
{
    boost::filesystem::create_directories(base);
    boost::filesystem::copy(SampleDirectory(), base / "0", boost::filesystem::copy_options::recursive);
}

// The entity id of the sample's project, which its project file is named after.
inline const std::string SampleProjectId = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";

class SampleDevice {
public:
    explicit SampleDevice(const boost::filesystem::path& base) : base(base)
    {
        if (!StandIn::LoadDeviceStack(platform, SampleDirectory().string() + ".devicestack.json"))
            throw std::runtime_error("Cannot read the sample's device stack.");
    }

    // Loads the active directory as the plug-in does at start, as the
    // sample's own device, related to the project by its entity id or its
    // logical name.
    bool Load(const std::string& relatedProject = SampleProjectId)
    {
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = relatedProject;
        deviceConfig.relatedDeviceId = "SmartServer";
        config.Init(base.string().c_str());
        return config.Create(&platform, "");
    }

    const boost::filesystem::path base;
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
};

} // namespace TestSupport
