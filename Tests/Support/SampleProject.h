#pragma once
// The shipped sample project (Samples/SmallHouse) in a base directory of its
// own, with the device's software stack that the sample describes and the
// device configuration naming the sample's project and own device, ready to
// be loaded by a configuration object. Needs EBO_SOURCE_DIR.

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

class SampleProject {
public:
    // Copies the sample into BASE/0, the first configuration directory.
    explicit SampleProject(const boost::filesystem::path& base) : base(base)
    {
        boost::filesystem::create_directories(base);
        boost::filesystem::copy(SampleDirectory(), base / "0", boost::filesystem::copy_options::recursive);
        if (!StandIn::LoadDeviceStack(platform, SampleDirectory().string() + ".devicestack.json"))
            throw std::runtime_error("Cannot read the sample's device stack.");
    }

    // Loads the active directory as the plug-in does at start.
    bool Load()
    {
        auto& deviceConfig = Lurn::DeviceConfig::GetInstance();
        deviceConfig.relatedProjectId = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
        deviceConfig.relatedDeviceId = "SmartServer";
        config.Init(base.string().c_str());
        return config.Create(&platform, "");
    }

    const boost::filesystem::path base;
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
};

} // namespace TestSupport
