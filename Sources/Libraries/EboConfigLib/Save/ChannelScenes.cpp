#include "Save/ChannelScenes.h"

#include "Save/ChannelSupport.h"

#include "AmoModel.h"

namespace Lurn::Ebo {

using Tag = XmlWriter::WritableTag;

// Stack: configuration (1), scene-set flag (2), object slot (3).
void SceneSetConfiguration::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag&)
{
    const AmoChannel* channel = ChannelAt(stack, 3);
    if (!channel)
        return;
    stack.Get<EboSceneSetConfig>(1) = GetSceneSetConfig(rewriter, channel);
    const std::string& type = channel->channelTypeUrn;
    stack.Get<unsigned>(2) =
        type == "de.lurn.schema.channels.SceneSet" || type == "de.lurn.schema.channels.FunctionScene" ? 1 : 0;
}

// Stack: URN list (1), cursor (2), count (3), configuration (4).
void SceneDataPointList::Enter(RewriterBase&, ArgumentStack& stack, Tag&)
{
    auto& urns = stack.Get<std::vector<std::string>>(1);
    urns = stack.Get<EboSceneSetConfig>(4).GetEboSceneDataPointUrns();
    stack.Get<unsigned>(3) = static_cast<unsigned>(urns.size());
}

// Stack: URN flag (1), scenes (2), current URN (3), URN list (4), cursor (5),
// count (6), configuration (7), scene-set flag (8), object slot (9).
void SceneDataPoint::Enter(RewriterBase& rewriter, ArgumentStack& stack, Tag& tag)
{
    const auto& urns = stack.Get<std::vector<std::string>>(4);
    auto& cursor = stack.Get<std::size_t>(5);
    if (cursor >= urns.size()) {
        tag.Remove();
        return;
    }
    stack.Get<unsigned>(1) = 1;
    const std::string urn = urns[cursor++];
    stack.Get<std::string>(3) = urn;
    WriteEntityId(rewriter, tag, rewriter.IdByUrn(urn), urn, ChannelAt(stack, 9), "Do_conf_SceneDataPoint_18_19_enter",
                  174);
    tag.attrs["Urn"] = urn;
    stack.Get<std::vector<EboScene>>(2) = stack.Get<EboSceneSetConfig>(7).GetEboScenesForDp(urn);
}

// Stack: count (1), cursor (2), URN flag (3), scenes (4).
void ScenesOfDataPoint::Enter(RewriterBase&, ArgumentStack& stack, Tag&)
{
    stack.Get<unsigned>(1) = static_cast<unsigned>(stack.Get<std::vector<EboScene>>(4).size());
}

// Stack: count (1), cursor (2), URN flag (3), scenes (4), current URN (5).
void SceneValue::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const auto& scenes = stack.Get<std::vector<EboScene>>(4);
    auto& cursor = stack.Get<std::size_t>(2);
    if (cursor >= scenes.size()) {
        tag.Remove();
        return;
    }
    const EboScene& scene = scenes[cursor++];
    const EboSceneDataPoint entry = scene.GetEboSceneDataPoint(stack.Get<std::string>(5));
    tag.attrs["Index"] = scene.index;
    tag.attrs["Enabled"] = entry.enabled;
    tag.attrs["Value"] = entry.value;
    tag.attrs["Delay"] = entry.delay;
    if (entry.exitValue.empty()) {
        EraseAttribute(tag, "ExitValue");
        EraseAttribute(tag, "ExitDelay");
    } else {
        tag.attrs["ExitValue"] = entry.exitValue;
        tag.attrs["ExitDelay"] = entry.exitDelay;
    }
}

// Stack: count (1), cursor (2), configuration (3).
void SceneList::Enter(RewriterBase&, ArgumentStack& stack, Tag&)
{
    stack.Get<unsigned>(1) = static_cast<unsigned>(stack.Get<EboSceneSetConfig>(3).scenes.size());
}

// Stack: count (1), cursor (2), configuration (3), scene-set flag (4), object
// slot (5). The rewrite always writes conf:SceneDataPoints, so the load reads
// the file in the current layout, which refuses the older layout's children
// (conf:Name, conf:Enabled, conf:DataPoints, conf:Scenes) of conf:SceneSet;
// the scenes they held are written as conf:Scene elements. A file whose
// channel is unknown keeps them.
void OlderSceneSetChild::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    if (ChannelAt(stack, 5))
        tag.Remove();
}

namespace {

// The scene at the cursor of conf:SceneSet, none at the end (stack as in SceneList).
const EboScene* CurrentScene(ArgumentStack& stack)
{
    const auto& scenes = stack.Get<EboSceneSetConfig>(3).scenes;
    const std::size_t cursor = stack.Get<std::size_t>(2);
    return cursor < scenes.size() ? &scenes[cursor] : nullptr;
}

} // namespace

void SceneNumber::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    const EboScene* scene = CurrentScene(stack);
    if (!scene) {
        tag.Remove();
        return;
    }
    tag.attrs["Index"] = scene->index;
    tag.attrs["TriggerValue"] = scene->index;
}

void SceneName::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    if (const EboScene* scene = CurrentScene(stack))
        tag.text = scene->name;
}

void SceneEnabled::Enter(RewriterBase&, ArgumentStack& stack, Tag& tag)
{
    if (const EboScene* scene = CurrentScene(stack)) {
        tag.text = scene->enabled;
        ++stack.Get<std::size_t>(2);
    }
}

} // namespace Lurn::Ebo
