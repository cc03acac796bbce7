#pragma once
// The host's change command on the shipped sample: a base directory that
// holds the sample, a device that has loaded it, and a fresh start on what
// the files hold.

#include "ChangeList.h"

#include "DirectorySnapshot.h"
#include "SampleProject.h"
#include "StandInFixture.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace TestSupport {

class SampleChangeTest : public StandInTest {
protected:
    SampleChangeTest()
    {
        InstallSample(base);
        Start();
    }

    void Start()
    {
        device.reset();
        device = std::make_unique<SampleDevice>(base);
        EXPECT_TRUE(device->Load());
    }
    int Change(const std::string& list)
    {
        out.str(""), err.str("");
        return Host::ApplyChanges(device->platform, device->config, nlohmann::json::parse(list), active, out, err);
    }
    // Every file of the active directory with its content.
    std::map<std::string, std::string> Files() const { return TakeSnapshot(active).contents; }

    TempDir dir;
    boost::filesystem::path base = dir.path / "base";
    boost::filesystem::path active = base / "0";
    std::unique_ptr<SampleDevice> device;
    std::ostringstream out, err;
};

} // namespace TestSupport
