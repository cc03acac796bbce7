#pragma once
// A method's filesystem errors as problems of its report (Reporter, Log.h).

#include "Log.h"

#include <boost/filesystem/exception.hpp>
#include <string>

namespace Lurn {

// Runs the body; a filesystem error is reported as
// "[EboConfigLib::<method>] Exception occurred: <text>" and gives `onError`.
template <class Body>
[[nodiscard]] bool GuardFilesystem(const Reporter& report, Body&& body, bool onError = false)
{
    try {
        return body();
    } catch (const boost::filesystem::filesystem_error& e) {
        report.Error(std::string("[EboConfigLib::") + report.Method() + "] Exception occurred: " + e.what());
        return onError;
    }
}

} // namespace Lurn
