#pragma once
// The platform's KNX value converter: which value types a KNX datapoint
// type converts to and from.

#include "AmoValue.h"
#include "KnxTypes.h"

namespace Lurn {

class KnxValueConverter {
public:
    // The value type a datapoint type converts to first, and the one it also
    // accepts. A primary type of 1 means that the datapoint type is unknown.
    struct Entry {
        AmoValueType primary = AmoValueType_Unset;
        AmoValueType alternative = AmoValueType_Unset;
    };

    // Looks at the main and sub numbers only; the size is ignored.
    Entry GetEntry(const KNXDPT& dpt) const;
};

} // namespace Lurn
