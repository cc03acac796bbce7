#pragma once
// Matchers over the messages of a load or an operation and over the records
// of the stand-in's log sink and journal.

#include "AmoLog.h"
#include "ErrorMessageContainer.h"
#include "Journal.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// An entry with exactly this text and severity.
inline bool HasMessage(const Lurn::ErrorMessageContainer& messages, std::string_view text,
                       Lurn::SyslogSeverity severity = Lurn::SyslogSeverity::Error)
{
    for (const auto& entry : messages.Entries())
        if (entry.text == text && entry.severity == severity)
            return true;
    return false;
}

// An entry whose text contains the fragment, of any severity.
inline bool HasMessageContaining(const Lurn::ErrorMessageContainer& messages, std::string_view fragment)
{
    for (const auto& entry : messages.Entries())
        if (entry.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

// A log record, of any level, whose message contains the text.
inline bool Logged(std::string_view text)
{
    return StandIn::LogSink::Instance().Contains(text);
}

// The level-3 records whose message contains the text.
inline std::size_t ErrorsLogged(std::string_view text)
{
    std::size_t count = 0;
    for (const auto& record : StandIn::LogSink::Instance().Find(text))
        count += record.level == 3 ? 1 : 0;
    return count;
}

inline bool LoggedError(std::string_view text)
{
    return ErrorsLogged(text) > 0;
}

// The messages of the records at the level, in order.
inline std::vector<std::string> LoggedAt(int level)
{
    std::vector<std::string> texts;
    for (const auto& record : StandIn::LogSink::Instance().Records())
        if (record.level == level)
            texts.push_back(record.message);
    return texts;
}

// The journal's calls of the operation.
inline std::size_t Calls(std::string_view call)
{
    return StandIn::Journal::Instance().Count(call);
}

} // namespace TestSupport
