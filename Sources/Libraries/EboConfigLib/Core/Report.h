#pragma once
// The one way the plug-in reports: a record under the method's name and,
// for a problem of the load, the same text in the load's message container.
// The name is taken once, where the method begins (`__func__`), and the
// reporter is handed to the method's lambdas and helpers, so that every
// record of the method carries that name and none "operator()".
//
//     const Reporter report(__func__, errorContainer);
//     report.Error(FileName(file) + ": EntityID is empty!");

#include "ErrorMessageContainer.h"
#include "Log.h"

#include <boost/filesystem/exception.hpp>
#include <exception>
#include <source_location>
#include <string>
#include <type_traits>

namespace Lurn {

class Reporter {
public:
    // Records under `method`; problems go to `messages` as well (none: the
    // record only).
    explicit Reporter(const char* method, ErrorMessageContainer* messages = nullptr)
        : method(method), messages(messages)
    {
    }

    const char* Method() const { return method; }

    // A record at the level, with the caller's file and line.
    void Log(int level, const std::string& text, std::source_location where = std::source_location::current()) const
    {
        if (AmoLoggingStateIsActive(level))
            AmoLog(level, text, method, Detail::BaseName(where.file_name()), static_cast<int>(where.line()));
    }

    // A record at the level whose text `make` gives; the text is made only
    // when the level is logged (records of every file of a walk).
    template <class Make>
        requires std::is_invocable_r_v<std::string, Make>
    void Log(int level, Make&& make, std::source_location where = std::source_location::current()) const
    {
        if (AmoLoggingStateIsActive(level))
            AmoLog(level, make(), method, Detail::BaseName(where.file_name()), static_cast<int>(where.line()));
    }

    // A record at the level, and the text in the messages with the severity.
    void Report(int level, const std::string& text, SyslogSeverity severity,
                std::source_location where = std::source_location::current()) const
    {
        Log(level, text, where);
        if (messages)
            messages->Add(text, severity);
    }

    // The usual problem: a level-3 record and an error in the messages.
    void Error(const std::string& text, std::source_location where = std::source_location::current()) const
    {
        Report(LogLevel::Error, text, SyslogSeverity::Error, where);
    }

    // A level-2 record and a warning in the messages.
    void Warning(const std::string& text, std::source_location where = std::source_location::current()) const
    {
        Report(LogLevel::Warning, text, SyslogSeverity::Warning, where);
    }

    // A problem raised as an exception: the record gives the cause
    // ("Exception: <what> - <text>"), the messages get the text as an error.
    void ErrorFrom(const std::exception& cause, const std::string& text,
                   std::source_location where = std::source_location::current()) const
    {
        Log(LogLevel::Error, "Exception: " + std::string(cause.what()) + " - " + text, where);
        if (messages)
            messages->Add(text, SyslogSeverity::Error);
    }

private:
    const char* method;
    ErrorMessageContainer* messages;
};

// Runs the body; a filesystem error is reported as
// "[EboConfigLib::<method>] Exception occurred: <text>" and gives `onError`.
template <class Body>
bool GuardFilesystem(const Reporter& report, Body&& body, bool onError = false)
{
    try {
        return body();
    } catch (const boost::filesystem::filesystem_error& e) {
        report.Error(std::string("[EboConfigLib::") + report.Method() + "] Exception occurred: " + e.what());
        return onError;
    }
}

} // namespace Lurn
