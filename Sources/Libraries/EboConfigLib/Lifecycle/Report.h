#pragma once
// Reporting a problem of the configuration: a level-3 record under the
// calling method's name (or a given one, inside lambdas) and an error in
// the load's message container. Used inside EboConfigLib members.

#include "Log.h"

#include <string>

#define LURN_REPORT_AS(text, function)                                                                                \
    do {                                                                                                               \
        const std::string lurnReportText = (text);                                                                     \
        LURN_LOG_AS(::Lurn::LogLevel::Error, lurnReportText, (function));                                              \
        this->AddMessageToContainer(lurnReportText, false);                                                           \
    } while (false)

#define LURN_REPORT(text) LURN_REPORT_AS(text, __func__)
