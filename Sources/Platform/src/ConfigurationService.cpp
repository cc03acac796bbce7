#include "ConfigurationService.h"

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
