#pragma once
// The host's HTTP configuration service: operations that a plug-in
// registers under a path, with import and export sub-operations.

#include "ErrorMessageContainer.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Lurn {

class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::map<std::string, std::string> parameters) : parameters(std::move(parameters)) {}
    const std::map<std::string, std::string>& GetParameters() const { return parameters; }

private:
    std::map<std::string, std::string> parameters;
};

namespace Configuration {

enum class OperationState : int { Start = 0, Finish = 1, Data = 2, Abort = 3 };

struct Payload {
    const unsigned char* data = nullptr;
    std::uint32_t length = 0;
};

// A sub-operation of a registered path and its kind (2 import, 3 export).
struct ConfigurationOperation {
    std::string subPath;
    std::uint8_t kind;
};

class IOperationCallback {
public:
    enum class StreamContentType { Zip = 0, TarGz = 1 };

    // The client's content types in its order of preference.
    class RequestedContentTypes {
    public:
        struct Entry {
            StreamContentType type;
        };
        RequestedContentTypes() = default;
        explicit RequestedContentTypes(std::vector<StreamContentType> types) : types(std::move(types)) {}
        // The client's first type that the list holds.
        std::optional<Entry> Find(const std::vector<StreamContentType>& supported) const;
        std::vector<std::string> GetContentTypeNames() const;

    private:
        std::vector<StreamContentType> types;
    };

    struct NothingToSend {};
    struct Stream {
        std::unique_ptr<std::istream> stream;
        StreamContentType type;
        std::string name;
        bool flag = false;
    };
    struct Error {
        std::string text;
    };
    using ExportResult = std::variant<NothingToSend, Stream, Error>;

    virtual ~IOperationCallback() = default;
    virtual bool OperImport(ErrorMessageContainer& messages, const HttpRequest& request, OperationState state,
                            Payload payload) = 0;
    virtual ExportResult OperExport(ErrorMessageContainer& messages, const HttpRequest& request,
                                    const RequestedContentTypes& types) = 0;
    virtual void OperImportCleanup() = 0;
};

// The host's configuration service: it is told when an import starts, and
// the stand-in host drives the registered operations through it the way the
// HTTP service does, for callers with the administrator's right only.
class ConfigurationService {
public:
    struct Caller {
        std::string name;
        bool administrator = false;
    };

    void NotifyImportStarted();

    void SetCallback(IOperationCallback* callback) { this->callback = callback; }

    // Streams the archive in chunks of chunkSize bytes: Start with the first
    // chunk, Data with the others, Finish with the last (Abort when a chunk
    // is refused), then OperImportCleanup. progress, if given, is called
    // after each chunk with the number of bytes sent so far.
    bool Import(const Caller& caller, std::istream& archive, const HttpRequest& request,
                ErrorMessageContainer& messages, std::size_t chunkSize,
                const std::function<void(std::uint64_t)>& progress = {});
    IOperationCallback::ExportResult Export(const Caller& caller, const HttpRequest& request,
                                            const IOperationCallback::RequestedContentTypes& types,
                                            ErrorMessageContainer& messages);

private:
    bool Allowed(const Caller& caller, ErrorMessageContainer& messages) const;

    IOperationCallback* callback = nullptr;
};

} // namespace Configuration

std::string to_string(Configuration::IOperationCallback::StreamContentType type);

} // namespace Lurn
