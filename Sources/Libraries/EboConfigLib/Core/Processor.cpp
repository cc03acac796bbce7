#include "Core/Processor.h"

#include "Log.h"

namespace Lurn {

#define EBO_TAG(member, text) const char* const Processor::member = text;
#include "Core/ProcessorTags.def"
#undef EBO_TAG

const char* const Processor::attrParameterSetReference = "reference";
const char* const Processor::attrParameterSetReferenceType = "referenceType";
const char* const Processor::attrParameterSetReferenceKey = "referenceKey";
const char* const Processor::attrParameterSetReferenceSet = "referenceSet";

void Processor::AddMessageToContainer(const std::string& text, bool warning)
{
    messages.Add(text, warning ? SyslogSeverity::Warning : SyslogSeverity::Error);
}

void Processor::AddLoadFromXmlError(const std::string& fileName)
{
    Reporter(__func__, &messages).Error("Failed to load XML file: " + fileName);
}

} // namespace Lurn
