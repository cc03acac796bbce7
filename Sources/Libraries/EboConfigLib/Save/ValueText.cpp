#include "Save/ValueText.h"

namespace Lurn::Ebo {

std::string ValueToXmlText(const AMOVALUE& value)
{
    const std::string text = value.ToString();
    switch (value.GetValueType()) {
    case AmoValueType_Boolean:
        return text == "true" ? "True" : "False";
    case AmoValueType_Date:
        return text.empty() ? text : text + " 00:00:00";
    default:
        // Times of day are kept as "HH:MM:SS" already.
        return text;
    }
}

} // namespace Lurn::Ebo
