#pragma once
// The scenes of a channel's scene controller as plain texts, gathered from
// the object model for the channel rewriter, with the lookups it uses.

#include <string>
#include <vector>

class AmoChannel;

namespace Lurn::Ebo {

class DomWorker;

// What one scene sends to one data point; values in their file text form.
struct EboSceneDataPoint {
    std::string urn;
    std::string enabled;
    std::string value;
    std::string delay;
    std::string exitValue;
    std::string exitDelay;

    bool operator==(const std::string& other) const { return urn == other; }
};

struct EboScene {
    std::string index;
    std::string name;
    std::string enabled;
    std::vector<EboSceneDataPoint> dataPoints;

    // The scene's first entry for the URN; six empty texts when it has none.
    EboSceneDataPoint GetEboSceneDataPoint(const std::string& urn) const;
};

struct EboSceneSetConfig {
    std::vector<EboScene> scenes;

    // Every data point URN of every scene, each once, in order of first use.
    std::vector<std::string> GetEboSceneDataPointUrns() const;
    // The scenes that have the URN, without two of the same index.
    std::vector<EboScene> GetEboScenesForDp(const std::string& urn) const;

    static void AddUniqueDataPointUrn(const std::string& urn, std::vector<std::string>& urns);
    static void AddUniqueScene(const EboScene& scene, std::vector<EboScene>& scenes);
};

// The enabled scenes of the channel's scene controller; empty for a null
// channel or one without a controller.
EboSceneSetConfig GetSceneSetConfig(const DomWorker& worker, const AmoChannel* channel);

} // namespace Lurn::Ebo
