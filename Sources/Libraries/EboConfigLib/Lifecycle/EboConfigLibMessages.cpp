// Messages of the load in progress and helpers for element texts.

#include "Lifecycle/EboConfigLib.h"

#include "Core/Report.h"

namespace Lurn {

void EboConfigLib::AddMessageToContainer(const std::string& text, bool warning)
{
    if (errorContainer)
        errorContainer->Add(text, warning ? SyslogSeverity::Warning : SyslogSeverity::Error);
}

void EboConfigLib::AddLoadFromXmlError(const std::string& file)
{
    Reporter(__func__, errorContainer).Error("Failed to load XML file: " + file);
}

std::string EboConfigLib::GetValueFromXml(pugi::xml_node element, const char* name, bool optional)
{
    const Reporter report(__func__);
    const pugi::xml_node child = element.child(name);
    std::string value = child.child_value();
    if (optional)
        return value;
    if (!child)
        report.Log(LogLevel::Error, std::string("Can't find tag ") + name);
    else if (value.empty())
        report.Log(LogLevel::Error, std::string("Can't find value for tag ") + name);
    return value;
}

bool EboConfigLib::BoolStringToBoolValue(std::string_view text)
{
    return text == "true" || text == "True";
}

} // namespace Lurn
