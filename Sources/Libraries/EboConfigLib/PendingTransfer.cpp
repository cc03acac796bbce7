// Steps of the configuration that this build does not have yet. Each logs
// that it did nothing; the README lists them.

#include "EboConfigLib.h"

#include "NotBuiltYet.h"

namespace Lurn {

bool EboConfigLib::OnDownloadCompleted(boost::filesystem::path, ErrorMessageContainer& messages)
{
    LURN_NOT_BUILT_YET("Activating an imported project");
    messages.Add("Activating an imported project is not available in this build.", SyslogSeverity::Error);
    return false;
}

} // namespace Lurn
