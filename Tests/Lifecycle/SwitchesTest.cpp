/*
 * Covers the OpenVPN setup, the KNX stack switch and the reset of peer devices. The first two keep
 * their state as marker files: .openvpn-enabled means on when it exists, .knxstack-disabled means
 * off. OpenVPN settings are passed in as a small XML element built from a map. The device reset
 * instead runs through the API and the worker, which takes its requests from a JSON file written
 * by the test.
 */
#include "LifecycleFixture.h"

#include "DeviceConfig.h"
#include "DevicePath.h"

namespace LifecycleTest {
namespace {

using TestSupport::ReadFile;
using TestSupport::WriteFile;

class Switches : public Lifecycle {
protected:
    // A project root element with the given OpenVPN settings.
    pugi::xml_node Project(const std::map<std::string, std::string>& settings)
    {
        // Drops the previous tree. The returned node is only a handle into document, so it must be
        // used before the next call of Project.
        document.reset();
        auto project = document.append_child("conf:Project");
        for (const auto& [name, value] : settings)
            project.append_child(name.c_str()).text().set(value.c_str());
        return project;
    }
    // Settings that pass each check, returned by value so that a test can spoil its own copy.
    static std::map<std::string, std::string> Good()
    {
        return {{"conf:UseOpenVPN", "true"},
                {"conf:VpnInstallerPort", "1194"},
                {"conf:VpnUserPort", "1195"},
                {"conf:VpnServerName", "vpn.example.org"}};
    }
    fs::path Folder() const { return Lurn::DevicePath("/opt/userdata/openvpn/"); }
    fs::path Marker() const { return Lurn::DevicePath("/opt/userdata/.openvpn-enabled"); }
    pugi::xml_document document;
};

TEST_F(Switches, OpenVpnFilesFromGoodSettings)
{
    Lurn::DeviceConfig::GetInstance().ipAddress = "10.1.2.3";
    // Client files are written only if the "pki" folder already exists, so it is made before the
    // call.
    fs::create_directories(Folder() / "pki");
    ASSERT_TRUE(config.ProcessOpenVpnConfig(Project(Good())));
    EXPECT_TRUE(fs::exists(Marker()));
    EXPECT_TRUE(fs::exists(Folder() / "bridge.config"));
    EXPECT_EQ(ReadFile(Folder() / "vpnserver1.fragment"), "port 1194\n");
    EXPECT_EQ(ReadFile(Folder() / "vpnserver2.fragment"),
              "port 1195\npush \"route 10.1.2.0 255.255.255.0\"\nserver 10.8.13.0 255.255.255.0\n");
    EXPECT_NE(ReadFile(Folder() / "clientConfigs" / "installer.ovpn").find("remote vpn.example.org 1194"),
              std::string::npos);
    EXPECT_NE(ReadFile(Folder() / "clientConfigs" / "user.ovpn").find("remote vpn.example.org 1195"),
              std::string::npos);

    // Switched off (also by a capital TRUE): only the marker goes.
    auto off = Good();
    // "TRUE" is not an accepted spelling of true, so it counts as off. The generated files stay,
    // and the missing marker alone switches OpenVPN off.
    off["conf:UseOpenVPN"] = "TRUE";
    EXPECT_TRUE(config.ProcessOpenVpnConfig(Project(off)));
    EXPECT_FALSE(fs::exists(Marker()));
    EXPECT_TRUE(fs::exists(Folder() / "vpnserver1.fragment"));
}

TEST_F(Switches, OpenVpnSettingsThatFailTheProject)
{
    struct Case {
        std::map<std::string, std::string> changes;
        std::string error;
        // True for malformed values, which must be refused before the folder or the marker is
        // created. False leaves the files unchecked. The ports 0 and 65536 lie just outside the
        // range, and " 1195" fails on its leading blank. A line break in a port or host name would
        // otherwise add a line of its own to a configuration file.
        bool nothingWritten;
    } cases[] = {
        {{{"conf:VpnInstallerPort", ""}}, "VPN Port for Installer not set!", false},
        {{{"conf:VpnUserPort", ""}}, "VPN Port for User not set!", false},
        {{{"conf:UseLurnPortal", "true"}, {"conf:PortalHostName", ""}}, "Hostname for OpenVPN configuration is empty!",
         false},
        // Hostile values never reach a file.
        {{{"conf:VpnInstallerPort", "1194\nscript-security 2"}},
         "VPN Port for Installer is not a port number from 1 to 65535!", true},
        {{{"conf:VpnUserPort", "0"}}, "VPN Port for User is not a port number from 1 to 65535!", true},
        {{{"conf:VpnUserPort", "65536"}}, "VPN Port for User is not a port number from 1 to 65535!", true},
        {{{"conf:VpnUserPort", " 1195"}}, "VPN Port for User is not a port number from 1 to 65535!", true},
        {{{"conf:VpnServerName", "vpn.example.org\nup /bin/sh"}},
         "Hostname for OpenVPN configuration is not a valid host name!", true},
        {{{"conf:UseLurnPortal", "True"}, {"conf:PortalHostName", "portal example"}},
         "Hostname for OpenVPN configuration is not a valid host name!", true},
    };
    for (const auto& c : cases) {
        // Starts each row without folder and marker, so their absence afterwards proves that this
        // row wrote nothing.
        fs::remove_all(Folder());
        fs::remove(Marker());
        auto settings = Good();
        // Replaces or adds settings. With conf:UseLurnPortal on, the host name comes from
        // conf:PortalHostName, so the good conf:VpnServerName does not help.
        for (const auto& [name, value] : c.changes)
            settings[name] = value;
        Lurn::ErrorMessageContainer messages;
        config.SetErrorContainer(&messages);
        EXPECT_FALSE(config.ProcessOpenVpnConfig(Project(settings))) << c.error;
        config.SetErrorContainer(nullptr);
        // Exactly one message, since processing stops at the first bad setting. Fatal, because the
        // next line reads entry 0.
        ASSERT_EQ(messages.Entries().size(), 1u) << c.error;
        EXPECT_EQ(messages.Entries()[0].text, c.error);
        if (c.nothingWritten) {
            EXPECT_FALSE(fs::exists(Folder())) << c.error;
            EXPECT_FALSE(fs::exists(Marker())) << c.error;
        }
    }
}

TEST_F(Switches, OpenVpnClientFiles)
{
    // Without "pki/" no client file is written.
    EXPECT_TRUE(config.ProcessOpenVpnConfig(Project(Good())));
    // The missing folder is only logged; the call above still succeeds.
    EXPECT_FALSE(fs::exists(Folder() / "clientConfigs"));
    EXPECT_TRUE(Logged("reboot device for folder creation."));

    // A failing installer file: the user file is not attempted.
    fs::create_directories(Folder() / "pki");
    Lurn::DeviceConfig::GetInstance().failingOpenVpnFiles = {"installer.ovpn"};
    EXPECT_FALSE(config.ProcessOpenVpnConfig(Project(Good())));
    // The first pass made no client call, so the one counted here is the installer file, which is
    // tried before the user file.
    EXPECT_EQ(Calls("DeviceConfig::CreateOpenVpnClientConfig"), 1u);
    EXPECT_FALSE(fs::exists(Folder() / "clientConfigs" / "user.ovpn"));
}

TEST_F(Switches, KnxStackMarker)
{
    const fs::path marker = Lurn::DevicePath("/opt/userdata/.knxstack-disabled");
    // There is no marker yet, so enabling changes nothing and logs nothing, which the check for
    // "Enabling KnxStack" below confirms. Likewise the second of the two disabling calls finds the
    // marker and adds no second log line.
    config.SetKnxStackEnabledState(true);
    config.SetKnxStackEnabledState(false);
    config.SetKnxStackEnabledState(false);
    EXPECT_TRUE(fs::is_regular_file(marker));
    EXPECT_EQ(StandIn::LogSink::Instance().Find("Disabling KnxStack by creating file").size(), 1u);
    EXPECT_FALSE(Logged("Enabling KnxStack"));
    config.SetKnxStackEnabledState(true);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(Logged("Enabling KnxStack by removing file '" + marker.string() + "'."));
}

class DeviceReset : public Lifecycle {
protected:
    // Sets up one device for each outcome: two dimmers that can be reached, one whose peer is not
    // connected, one without a peer, and one whose type "blind" differs in case from the "Blind"
    // key used in the test file.
    DeviceReset()
    {
        EXPECT_TRUE(Create());
        config.AddDevice("d1", {"Dimmer1", "Dimmer", "1.0"});
        config.AddDevice("d2", {"Dimmer2", "Dimmer", "1.0"});
        config.AddDevice("d3", {"Offline", "Dimmer", "1.0"});
        config.AddDevice("d4", {"Missing", "Dimmer", "1.0"});
        config.AddDevice("d5", {"Blind1", "blind", "1.0"});
        for (const char* name : {"Dimmer1", "Dimmer2", "Offline", "Blind1"})
            platform.peerDevices[name] = std::make_shared<Lurn::PeerDevice>(name);
        platform.peerDevices["Offline"]->connected = false;
    }
    void Run(const std::string& file)
    {
        // Written before the API call because the reset reads it; waiting for the worker then
        // makes the sent requests complete.
        WriteFile(Lurn::DevicePath("/opt/lurn/etc/ravolink/eboconfiglib_resetdevices.json"), file);
        EXPECT_TRUE(Api("ResetDevicesToDefault").result);
        WaitForWorker();
    }
    // Pass only names that were given a peer: operator[] would insert a null pointer for
    // "Missing", and the call would go through it.
    std::vector<std::string> Sent(const char* name) { return platform.peerDevices[name]->Requests(); }
};

TEST_F(DeviceReset, SendsEachTypesRequestsCompactAndWithoutLoggingThem)
{
    Run(R"({"Dimmer": {"apicmds": ["a b", {"command" : "Reset", "password" : "s3cret"}, 5], "x": 1},
            "Blind": {"apicmds": ["never"]}, "Text": "not an object"})");
    // Each array element is sent as compact JSON text, in order: the string keeps its quotes, the
    // object loses its blanks and the number becomes "5". The extra key "x" and the "Text" entry
    // that is no object do not disturb this.
    const std::vector<std::string> expected{R"("a b")", R"({"command":"Reset","password":"s3cret"})", "5"};
    EXPECT_EQ(Sent("Dimmer1"), expected);
    EXPECT_EQ(Sent("Dimmer2"), expected);
    EXPECT_TRUE(Sent("Offline").empty());
    EXPECT_TRUE(Sent("Blind1").empty()); // the type's case differs
    EXPECT_TRUE(Logged("peer device 'Offline' not connected"));
    EXPECT_TRUE(Logged("peer device 'Missing' not found"));
    // The password goes out in the request above but must not show up in the log.
    EXPECT_FALSE(Logged("s3cret"));
}

TEST_F(DeviceReset, FilesThatSendNothing)
{
    struct Case {
        const char* file;
        // Null means that no particular message is checked for the row, only that nothing is sent.
        const char* log;
    } cases[] = {
        {"[1, 2]", "failed to load deviceResetConfig, error: "},
        {"{\"Dimmer\": ", "failed to load config file, error: "},
        {R"({"Dimmer": {"apicmds": "not an array"}})", nullptr},
        {R"({"Dimmer": {}})", nullptr},
    };
    for (const auto& c : cases) {
        StandIn::LogSink::Instance().Clear();
        Run(c.file);
        EXPECT_TRUE(Sent("Dimmer1").empty()) << c.file;
        if (c.log) {
            // One message for each unusable file, not one for each device.
            EXPECT_EQ(StandIn::LogSink::Instance().FindPrefix(c.log).size(), 1u) << c.file;
        }
    }
    // The sink was cleared before the last row, so this message comes from {"Dimmer": {}}: a type
    // without requests still has its devices looked up.
    EXPECT_TRUE(Logged("peer device 'Missing' not found"));
}

} // namespace
} // namespace LifecycleTest
