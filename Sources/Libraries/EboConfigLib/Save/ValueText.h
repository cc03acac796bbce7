#pragma once
// The text form of a data point value in project files.

#include "AmoValue.h"

#include <string>

namespace Lurn::Ebo {

// Booleans "True"/"False" (empty without a value), dates with " 00:00:00" appended, times of day
// "HH:MM:SS", every other value as the value's own text.
std::string ValueToXmlText(const AMOVALUE& value);

} // namespace Lurn::Ebo
