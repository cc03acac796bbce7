#include "ConfigurationService.h"

#include "Journal.h"

#include <algorithm>

namespace Lurn {

namespace Configuration {

std::optional<IOperationCallback::RequestedContentTypes::Entry> IOperationCallback::RequestedContentTypes::Find(
    const std::vector<StreamContentType>& supported) const
{
    for (auto type : types)
        if (std::find(supported.begin(), supported.end(), type) != supported.end())
            return Entry{type};
    return std::nullopt;
}

std::vector<std::string> IOperationCallback::RequestedContentTypes::GetContentTypeNames() const
{
    std::vector<std::string> names;
    for (auto type : types)
        names.push_back(to_string(type));
    return names;
}

} // namespace Configuration

std::string to_string(Configuration::IOperationCallback::StreamContentType type)
{
    return type == Configuration::IOperationCallback::StreamContentType::Zip ? "zip" : "tar.gz";
}

} // namespace Lurn

namespace Lurn::Configuration {

void ConfigurationService::NotifyImportStarted()
{
    StandIn::Record("ConfigurationService::NotifyImportStarted");
}

bool ConfigurationService::Allowed(const Caller& caller, ErrorMessageContainer& messages) const
{
    if (!caller.administrator) {
        StandIn::Record("ConfigurationService::Refused", caller.name);
        messages.Add("Access denied: importing or exporting a project needs the administrator's right.",
                     SyslogSeverity::Error);
        return false;
    }
    if (!callback) {
        messages.Add("No configuration operations registered.", SyslogSeverity::Error);
        return false;
    }
    return true;
}

bool ConfigurationService::Import(const Caller& caller, std::istream& archive, const HttpRequest& request,
                                  ErrorMessageContainer& messages, std::size_t chunkSize,
                                  const std::function<void(std::uint64_t)>& progress)
{
    if (!Allowed(caller, messages))
        return false;
    if (chunkSize == 0)
        chunkSize = 1;
    // One chunk is read ahead, so that the last one goes with Finish.
    auto readChunk = [&](std::vector<unsigned char>& chunk) {
        chunk.resize(chunkSize);
        archive.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunkSize));
        chunk.resize(static_cast<std::size_t>(archive.gcount()));
    };
    std::vector<unsigned char> current;
    std::vector<unsigned char> next;
    readChunk(current);
    std::uint64_t sent = 0;
    OperationState state = OperationState::Start;
    bool result = false;
    for (;;) {
        readChunk(next);
        const bool last = next.empty();
        if (last && state == OperationState::Data)
            state = OperationState::Finish;
        const Payload payload{current.empty() ? nullptr : current.data(), static_cast<std::uint32_t>(current.size())};
        bool ok = callback->OperImport(messages, request, state, payload);
        sent += current.size();
        if (progress)
            progress(sent);
        if (ok && last && state == OperationState::Start) {
            // A one-chunk archive: Start carried it, Finish closes it.
            ok = callback->OperImport(messages, request, OperationState::Finish, Payload{});
            state = OperationState::Finish;
        }
        if (state == OperationState::Finish || !ok) {
            if (!ok && state != OperationState::Finish && state != OperationState::Start)
                callback->OperImport(messages, request, OperationState::Abort, Payload{});
            result = ok && state == OperationState::Finish;
            break;
        }
        state = OperationState::Data;
        current.swap(next);
    }
    callback->OperImportCleanup();
    return result;
}

IOperationCallback::ExportResult ConfigurationService::Export(const Caller& caller, const HttpRequest& request,
                                                              const IOperationCallback::RequestedContentTypes& types,
                                                              ErrorMessageContainer& messages)
{
    if (!Allowed(caller, messages))
        return IOperationCallback::Error{"Access denied."};
    return callback->OperExport(messages, request, types);
}

} // namespace Lurn::Configuration
