#pragma once
// Steps of the configuration that this build does not have yet: each logs
// once per run that it did nothing, so that the gap shows in the log.

#include "Log.h"

#include <atomic>

#define LURN_NOT_BUILT_YET(what)                                                                                      \
    do {                                                                                                               \
        static std::atomic<bool> lurnLogged{false};                                                                    \
        if (!lurnLogged.exchange(true))                                                                                \
            LURN_LOG(::Lurn::LogLevel::Warning, std::string(what) + " is not built yet; nothing done.");               \
    } while (false)
