#pragma once
// Logging of the plug-in: one record through AmoLog, behind the level switch,
// with the calling function's bare name and the source file's name.

#include "AmoLog.h"

#include <string_view>

namespace Lurn::Detail {
constexpr const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            base = p + 1;
    return base;
}
} // namespace Lurn::Detail

#define LURN_LOG_AS(level, message, function)                                                          \
    do {                                                                                               \
        if (AmoLoggingStateIsActive(level))                                                            \
            AmoLog((level), (message), (function), ::Lurn::Detail::BaseName(__FILE__), __LINE__);      \
    } while (false)

#define LURN_LOG(level, message) LURN_LOG_AS(level, message, __func__)

// Levels of the records.
namespace Lurn::LogLevel {
inline constexpr int Trace = 0;
inline constexpr int Info = 1;
inline constexpr int Warning = 2;
inline constexpr int Error = 3;
inline constexpr int Exception = 4;
} // namespace Lurn::LogLevel
