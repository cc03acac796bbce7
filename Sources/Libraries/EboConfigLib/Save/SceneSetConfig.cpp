/*
 * Turns the scenes of a channel's scene controller into plain text records and answers lookups on
 * them. GetSceneSetConfig walks two levels, the controller's destinations being scenes and each
 * scene's destinations being data points, and SceneDataPointOf fills one record for each data
 * point. The lookups then match data points by URN and scenes by index.
 */
#include "Save/SceneSetConfig.h"

#include "Save/ChannelSupport.h"
#include "Save/DomWorker.h"
#include "Save/ValueText.h"

#include "AmoModel.h"
#include "Core/Report.h"

#include <algorithm>

namespace Lurn::Ebo {

EboSceneDataPoint EboScene::GetEboSceneDataPoint(const std::string& urn) const
{
    const auto found = std::find(dataPoints.begin(), dataPoints.end(), urn);
    return found == dataPoints.end() ? EboSceneDataPoint() : *found;
}

std::vector<std::string> EboSceneSetConfig::GetEboSceneDataPointUrns() const
{
    // Scene 1 with URNs A and B and scene 2 with B and C give A, B, C.
    std::vector<std::string> urns;
    for (const auto& scene : scenes)
        for (const auto& point : scene.dataPoints)
            AddUniqueDataPointUrn(point.urn, urns);
    return urns;
}

std::vector<EboScene> EboSceneSetConfig::GetEboScenesForDp(const std::string& urn) const
{
    std::vector<EboScene> result;
    for (const auto& scene : scenes)
        if (std::find(scene.dataPoints.begin(), scene.dataPoints.end(), urn) != scene.dataPoints.end())
            AddUniqueScene(scene, result);
    return result;
}

void EboSceneSetConfig::AddUniqueDataPointUrn(const std::string& urn, std::vector<std::string>& urns)
{
    if (std::find(urns.begin(), urns.end(), urn) == urns.end())
        urns.push_back(urn);
}

void EboSceneSetConfig::AddUniqueScene(const EboScene& scene, std::vector<EboScene>& scenes)
{
    // Scenes count as equal by index alone. Of two scenes with index "5" the first is kept, even
    // if their names or data points differ.
    if (std::none_of(scenes.begin(), scenes.end(), [&](const EboScene& s) { return s.index == scene.index; }))
        scenes.push_back(scene);
}

namespace {

EboSceneDataPoint SceneDataPointOf(AmoMapDP& scene, std::uint32_t id, std::string urn)
{
    // The defaults stand where the scene has no matching entry. With a destination of delay 5 that
    // is disabled and no opposite, enabled is "false", delay is "5" and both exit texts stay
    // empty.
    EboSceneDataPoint point{std::move(urn), "true", {}, {}, {}, {}};
    if (const AmoMapDestination* destination = scene.FindDestination(id)) {
        point.value = ValueToXmlText(destination->value);
        point.delay = std::to_string(destination->delay);
        point.enabled = destination->enabled ? "true" : "false";
    }
    if (const AmoMapOpposite* opposite = scene.FindOpposite(id)) {
        point.exitValue = ValueToXmlText(opposite->value);
        point.exitDelay = std::to_string(opposite->delay);
    }
    return point;
}

} // namespace

EboSceneSetConfig GetSceneSetConfig(const DomWorker& worker, const AmoChannel* channel)
{
    const Reporter report(__func__);
    EboSceneSetConfig config;
    const AmoMapDP* controller = channel ? SceneControllerOf(*channel) : nullptr;
    if (!controller)
        return config;
    for (std::size_t i = 0; i < controller->destinations.GetCount(); ++i) {
        auto scene = controller->destinations.GetObjectAt_ptr<AmoMapDP>(i);
        if (!scene)
            continue;
        if (!scene->IsEnabled()) {
            report.Log(LogLevel::Trace, "Disabled Scene found. name = \"" + scene->GetName() + "\". So we skip this.");
            continue;
        }
        report.Log(LogLevel::Trace, "Scene found. name = \"" + scene->GetName() + "\".");
        // The scene number becomes the index as text. Disabled scenes were skipped above, so
        // enabled is constant here.
        EboScene entry{std::to_string(scene->number), scene->GetName(), "true", {}};
        for (std::size_t p = 0; p < scene->destinations.GetCount(); ++p) {
            const std::uint32_t id = scene->destinations.GetObjectIDAt(p);
            std::string urn = worker.UrnById(id);
            // Only this data point is dropped. The scene itself is still added below, possibly
            // with no data points at all.
            if (urn.empty()) {
                report.Log(LogLevel::Error, "No URN found for data point id = " + std::to_string(id));
                continue;
            }
            entry.dataPoints.push_back(SceneDataPointOf(*scene, id, std::move(urn)));
        }
        config.scenes.push_back(std::move(entry));
    }
    return config;
}

} // namespace Lurn::Ebo
