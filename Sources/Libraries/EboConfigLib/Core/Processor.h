#pragma once
// The vocabulary of the project files, and the small base of the data point
// processors that files load errors into the load's message container.

#include "ErrorMessageContainer.h"
#include "Core/Report.h"

#include <string>

namespace Lurn {

class Processor {
public:
#define EBO_TAG(member, text) static const char* const member;
#include "Core/ProcessorTags.def"
#undef EBO_TAG

    // Attributes of a parameter that refers to an entry of a parameter set.
    static const char* const attrParameterSetReference;
    static const char* const attrParameterSetReferenceType;
    static const char* const attrParameterSetReferenceKey;
    static const char* const attrParameterSetReferenceSet;

    // Numbered invalidate-group-address elements of a KNX data point file.
    static constexpr int maxInvalidateGroupAddesses = 2;

    explicit Processor(ErrorMessageContainer& messages) : messages(messages) {}
    virtual ~Processor() = default;

    // Adds the text as a warning (severity 4) or an error (3); logs nothing.
    void AddMessageToContainer(const std::string& text, bool warning);
    // Logs and adds "Failed to load XML file: " + file name as an error.
    void AddLoadFromXmlError(const std::string& fileName);

protected:
    ErrorMessageContainer& messages;
};

} // namespace Lurn
