#pragma once
// A test fixture over the platform stand-in: a fresh device root in a
// temporary directory, an empty journal and log, and a reset device
// configuration for every test; and the file helpers of TestFiles.h.

#include "AmoLog.h"
#include "DeviceConfig.h"
#include "DevicePath.h"
#include "Journal.h"
#include "MountControl.h"
#include "Messages.h"
#include "TestFiles.h"
#include "UserManager.h"

#include <gtest/gtest.h>
#include <string_view>

namespace TestSupport {

// Makes every later write of the user store fail: its folder becomes a file
// (the tests run with every right, so a read-only folder would not do).
inline void FailStoreWrites(Auth::UserManager& store)
{
    store.beforeStoreWrite = [] {
        const boost::filesystem::path folder = Auth::UserManager::StoreFile().parent_path();
        boost::filesystem::remove_all(folder);
        WriteFile(folder, "not a folder");
    };
}

class StandInTest : public ::testing::Test {
protected:
    StandInTest()
    {
        StandIn::SetDeviceRoot(root.path);
        StandIn::Journal::Instance().Clear();
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetMinLevel(0);
        StandIn::MountControl::Instance() = {};
        Lurn::DeviceConfig::GetInstance().ResetForTest();
    }

    static bool Logged(std::string_view text) { return TestSupport::Logged(text); }
    static std::size_t Calls(std::string_view call) { return TestSupport::Calls(call); }

    TempDir root;
};

} // namespace TestSupport
