#pragma once
// Steps of the configuration that this build does not have yet: each logs
// that it did nothing, so that the gap shows in the log.

#include "Log.h"

#define LURN_NOT_BUILT_YET(what) LURN_LOG(::Lurn::LogLevel::Warning, std::string(what) + " is not built yet; nothing done.")
