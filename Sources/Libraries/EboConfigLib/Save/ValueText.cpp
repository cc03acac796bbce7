#include "Save/ValueText.h"

namespace Lurn::Ebo {

std::string ValueToXmlText(const AMOVALUE& value)
{
    const std::string text = value.ToString();
    switch (value.GetValueType()) {
    case AmoValueType_Boolean:
        // A boolean without value stays empty: "False" would read back as a value.
        return text.empty() ? text : text == "true" ? "True" : "False";
    case AmoValueType_Date:
        return text.empty() ? text : text + " 00:00:00";
    default:
        // Times of day are kept as "HH:MM:SS" already.
        return text;
    }
}

} // namespace Lurn::Ebo
