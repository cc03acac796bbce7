#pragma once
// The input and output data points of a channel's link data point, as the
// conf:DataPoint children of conf:InputDataPoints and conf:OutputDataPoints.

#include "Save/RewriteFrame.h"

class AmoMapDP;

namespace Lurn::Ebo {

// conf:InputDataPoints (object slot below): pushes the next source index,
// the source count and the link data point (top).
struct InputDataPoints {
    using Variables = Vars<unsigned, unsigned, const AmoMapDP*>;
    static constexpr std::size_t reads = 4;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// One conf:DataPoint inside it: the next source.
struct InputDataPoint : Reads<4> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:OutputDataPoints: pushes the next destination index, the destination
// count, the scene controller's DOM id and the link data point (top).
struct OutputDataPoints {
    using Variables = Vars<unsigned, unsigned, unsigned, const AmoMapDP*>;
    static constexpr std::size_t reads = 5;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// One conf:DataPoint inside it: the next destination with its value.
struct OutputDataPoint : Reads<5> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

} // namespace Lurn::Ebo
