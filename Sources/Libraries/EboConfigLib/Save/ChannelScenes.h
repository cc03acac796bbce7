#pragma once
// The scenes of a channel as written back into conf:Configuration: the
// scene list of conf:SceneSet and, per data point, the scene values of
// conf:SceneDataPoints, from the channel's scene-set configuration.

#include "Save/RewriteFrame.h"
#include "Save/SceneSetConfig.h"

#include <string>
#include <vector>

namespace Lurn::Ebo {

// conf:Configuration (object slot below): pushes the scene-set flag and the
// channel's scene-set configuration (top).
struct SceneSetConfiguration {
    using Variables = Vars<unsigned, EboSceneSetConfig>;
    static constexpr std::size_t reads = 3;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:SceneDataPoints: pushes the URN count, the URN cursor and the URN list (top).
struct SceneDataPointList {
    using Variables = Vars<unsigned, std::size_t, std::vector<std::string>>;
    static constexpr std::size_t reads = 4;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:SceneDataPoint: pushes the current URN, the scenes that use it and
// the URN flag (top).
struct SceneDataPoint {
    using Variables = Vars<std::string, std::vector<EboScene>, unsigned>;
    static constexpr std::size_t reads = 9;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Scenes inside it: pushes the scene cursor and the scene count (top).
struct ScenesOfDataPoint {
    using Variables = Vars<std::size_t, unsigned>;
    static constexpr std::size_t reads = 4;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Scene inside conf:Scenes: what that scene sends to the data point.
struct SceneValue : Reads<5> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:SceneSet: pushes the scene cursor and the scene count (top).
struct SceneList {
    using Variables = Vars<std::size_t, unsigned>;
    static constexpr std::size_t reads = 3;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// Any other child of conf:SceneSet: one of the older layout, which the
// current layout that the rewrite writes has no place for.
struct OlderSceneSetChild : Reads<5> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Scene inside it, and its conf:Name and conf:Enabled (the last child,
// which moves the cursor on).
struct SceneNumber : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
struct SceneName : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
struct SceneEnabled : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

} // namespace Lurn::Ebo
