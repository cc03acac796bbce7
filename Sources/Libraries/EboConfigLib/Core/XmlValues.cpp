// The texts of a configuration file's elements.

#include "Core/XmlValues.h"

#include "Core/Report.h"

namespace Lurn {

std::string GetValueFromXml(pugi::xml_node element, const char* name, bool optional)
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

bool BoolStringToBoolValue(std::string_view text)
{
    return text == "true" || text == "True";
}

} // namespace Lurn
