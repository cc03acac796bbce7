// Messages of the load in progress.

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

} // namespace Lurn
