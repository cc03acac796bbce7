// The project file's rewriter: the device's location, time zone and NTP
// settings from the device configuration, and the modification time.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "DeviceConfig.h"

#include <cmath>
#include <fmt/format.h>

namespace Lurn::Ebo {

namespace {

void FixedText(const std::optional<double>& value, XmlWriter::WritableTag& tag)
{
    if (value && std::isfinite(*value))
        tag.text = fmt::format("{:f}", *value);
}

struct Latitude : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        FixedText(DeviceConfig::GetInstance().latitude, tag);
    }
};

struct Longitude : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        FixedText(DeviceConfig::GetInstance().longitude, tag);
    }
};

struct TimeZoneId : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        if (const auto id = DeviceConfig::GetInstance().timeZoneId)
            tag.text = std::to_string(*id);
    }
};

struct NtpActive : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        if (const auto active = DeviceConfig::GetInstance().ntpActive)
            tag.text = *active ? "true" : "false";
    }
};

// The device holds an address only when one was handed to it: the load
// passes the file's address on only together with conf:NtpActive, so an
// empty one leaves the file's address for the next load and the planning
// tool.
struct NtpServerAddress : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        const std::string& server = DeviceConfig::GetInstance().ntpServer;
        if (!server.empty())
            tag.text = server;
    }
};

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "Projects";
#include "Save/DescRows.h"
#include "EboDesc/Projects.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& ProjectsDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
