#pragma once
// The platform's KNX value converter.

namespace Lurn {

class KnxValueConverter {
};

} // namespace Lurn
