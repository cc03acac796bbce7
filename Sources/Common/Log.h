#pragma once
// The one way the plug-in writes a record: a Reporter, made where a method
// begins, records under the method's name and, for a problem of a load or a
// command, puts the same text in the message container the caller returns.
// The name is taken once (`__func__`), and the reporter is handed to the
// method's lambdas and helpers, so that every record of the method carries
// that name and none "operator()".
//
//     const Reporter report(__func__, errorContainer);
//     report.Error(FileName(file) + ": EntityID is empty!");
//     report.Log(LogLevel::Trace, "Leave");

#include "AmoLog.h"
#include "ErrorMessageContainer.h"

#include <exception>
#include <source_location>
#include <string>
#include <type_traits>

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

// Levels of the records.
namespace Lurn::LogLevel {
inline constexpr int Trace = 0;
inline constexpr int Info = 1;
inline constexpr int Warning = 2;
inline constexpr int Error = 3;
inline constexpr int Exception = 4;
} // namespace Lurn::LogLevel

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

} // namespace Lurn
