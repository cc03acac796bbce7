// Scene-set channels: the scenes of the scene controller with their data
// point values, in the current layout and in the older one.

#include "FunctionChannels/FunctionChannelSupport.h"
#include "NumberScan.h"
#include "Core/Processor.h"

#include "AmoProjectObjects.h"

#include <fmt/format.h>

namespace Lurn {

namespace {

using P = Processor;

// The data point a data point view refers to; null when it is gone.
std::shared_ptr<AmoObject> ViewDataPoint(const AmoDPView& view)
{
    // The view holds its container weakly, so a container that no longer exists gives null here,
    // just as an unknown id does. AddSceneDatapoint2 treats both cases alike.
    auto map = view.container.lock();
    return map ? map->GetObject_ptr(view.dataPointId) : nullptr;
}

} // namespace

// True does not mean that scenes were configured: an unknown channel gives a warning and true, and
// a disabled channel or one without a scene set also ends with true. False stands for a file that
// does not load, a data point that is not at its position, or a layout reader that fails. Nothing
// is rolled back on failure, so settings made up to that point stay.
bool EboConfigLib::ProcessSceneSet(const ChannelInfo& entry)
{
    const Reporter report(__func__, errorContainer);
    pugi::xml_document document;
    const pugi::xml_node channelNode =
        FunctionChannels::LoadChannelElement(*this, entry.path, document, report, ": SceneSetChannel has no elements!");
    if (!channelNode)
        return false;
    const std::string logicalName = channelNode.child_value(P::tagLogicalName);
    const std::string prefix = logicalName + " (" + channelNode.child_value(P::tagEntityName) + "): ";
    auto channel = GetChannelByLogicalName_ptr(entry.device.get(), logicalName);
    if (!channel) {
        report.Warning(prefix + "Failed to retrieve SceneSet channel!");
        return true;
    }
    report.Log(LogLevel::Trace,
               [&] { return "Start set scene configuration. DP ID = " + std::to_string(channel->GetObjectID()); });
    // The entity id and both flags are written before the test for a disabled channel, so a
    // disabled channel carries them too. Its data points and scenes are then left as they are.
    channel->SetMetaData("conf:EntityId", channelNode.child_value(P::tagEntityId));
    channel->SetEnabled(BoolStringToBoolValue(channelNode.child_value(P::tagEnabled)));
    channel->SetVisible(BoolStringToBoolValue(channelNode.child_value(P::tagVisible)));
    if (!channel->IsEnabled()) {
        report.Log(LogLevel::Trace, [&] { return prefix + "SceneSet is disabled."; });
        return true;
    }
    // The flags are read back from the channel, not from the file, so the data points follow the
    // state the channel really took.
    const auto copyFlags = [&](AmoObject& dp) {
        dp.SetEnabled(channel->IsEnabled());
        dp.SetVisible(channel->IsVisible());
    };
    // The data points are found by position: 0 is execute, 1 is teach and 2 is the scene
    // controller, which must also be an AmoMapDP. A null at one of them ends the channel with an
    // error, after the flags of the earlier ones were set.
    auto execute = channel->DataPoints().GetObjectAt_ptr(0);
    if (!execute) {
        report.Error(prefix + "Failed to get Timer Execute data point from channel!");
        return false;
    }
    copyFlags(*execute);
    auto teach = channel->DataPoints().GetObjectAt_ptr(1);
    if (!teach) {
        report.Error(prefix + "Failed to get Teach data point from channel!");
        return false;
    }
    copyFlags(*teach);
    auto controller = channel->DataPoints().GetObjectAt_ptr<AmoMapDP>(2);
    if (!controller) {
        report.Error(prefix + "SceneController is missing!");
        return false;
    }
    const pugi::xml_node configuration = channelNode.child(P::tagConfiguration);
    const pugi::xml_node sceneSet = configuration.child(P::tagSceneSet);
    // pugixml gives a null node for an absent element and allows further lookups on it, so a
    // channel without a configuration element also ends here. That counts as success, with the
    // flags of execute and teach already set.
    if (!sceneSet) {
        report.Log(LogLevel::Trace, [&] { return prefix + "SceneSet configuration is empty."; });
        return true;
    }
    report.Log(LogLevel::Trace, [&] { return prefix + "Start SceneSet configuration."; });
    // The mere presence of the scene data points element selects the current layout. An element
    // without content still selects it, and the older readers are then not used.
    if (const pugi::xml_node sceneDataPoints = configuration.child(P::tagSceneDataPoints)) {
        controller->SetEnabled(channel->IsEnabled());
        // The scenes are created before the data points are added. AddSceneDatapoint2 then finds
        // them by number, with their configured names, and creates only those that the scene set
        // does not list.
        if (!ConfigureScenes2(*controller, sceneSet)) {
            report.Error(prefix + "Failed to configure scenes!");
            return false;
        }
        if (!AddSceneDatapoints2(*controller, sceneDataPoints)) {
            report.Error(prefix + "Failed to add scene datapoints!");
            return false;
        }
    } else {
        // The name has to be set first, because both readers of the older layout take it from the
        // controller for their messages.
        controller->SetName(sceneSet.child_value(P::tagName));
        controller->SetEnabled(BoolStringToBoolValue(sceneSet.child_value(P::tagEnabled)));
        // Here the data points come before the scenes. AddSceneDatapoints puts each data point
        // with an empty value into the scenes, and ConfigureScenes then writes the real values. In
        // the reverse order the empty values would replace the configured ones.
        if (!AddSceneDatapoints(*controller, sceneSet)) {
            report.Error(prefix + "Failed to add scene datapoints!");
            return false;
        }
        if (!ConfigureScenes(*controller, sceneSet.child(P::tagScenes))) {
            report.Error(prefix + "Failed to configure scenes!");
            return false;
        }
    }
    // A broken link list is reported as an error; the scenes stay usable.
    (void)ConfigureSceneChannelLinkDP(channel, controller, channelNode);
    return true;
}

// Creates the scenes of the current layout by their number and gives them name and enabled flag;
// values follow in AddSceneDatapoints2. A scene set without elements is a success, while the first
// bad index ends the loop and leaves the scenes before it in place.
bool EboConfigLib::ConfigureScenes2(AmoMapDP& controller, const pugi::xml_node& sceneSet)
{
    const Reporter report(__func__, errorContainer);
    if (!sceneSet.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        report.Log(LogLevel::Trace, "Scene configuration is empty.");
        return true;
    }
    for (pugi::xml_node element : sceneSet.children()) {
        if (element.type() != pugi::node_element)
            continue;
        // Scene numbers start at 1, so 0 can serve as the error value: an absent Index and a text
        // that does not begin with a number both read as 0 and are refused.
        const unsigned number = element.attribute("Index").as_uint(0);
        if (number == 0) {
            report.Error("Scene index is invalid.");
            return false;
        }
        auto scene = controller.CreateSceneWithNumber_ptr(number, 0, true);
        if (!scene) {
            report.Error("Failed to get scene object with index " + std::to_string(number));
            return false;
        }
        scene->SetName(element.child_value(P::tagName));
        scene->SetEnabled(BoolStringToBoolValue(element.child_value(P::tagEnabled)));
    }
    return true;
}

// Also used for switch time sets, which may pass a null node. The loop then finds no children, and
// the result is a trace entry and success.
bool EboConfigLib::AddSceneDatapoints2(AmoMapDP& controller, const pugi::xml_node& sceneDataPoints)
{
    const Reporter report(__func__, errorContainer);
    bool any = false;
    for (pugi::xml_node element : sceneDataPoints.children()) {
        if (element.type() != pugi::node_element)
            continue;
        any = true;
        const std::string urn = element.attribute("Urn").value();
        auto object = platform->GetObjectByUrn_ptr(urn);
        if (!object) {
            report.Error("Unable to find data point with URN " + urn);
            return false;
        }
        const std::string entityId = element.attribute("EntityId").value();
        // An object reference gets its entity id registered only while its object id has no guid
        // yet. If the same object appears again with another EntityId, the first entry therefore
        // stays.
        if (object->IsTypeOf(AmoType::ObjectRef) && !entityId.empty() &&
            !guidIdMap.FindGuid(object->GetObjectID()))
            static_cast<void>(guidIdMap.Insert(entityId, object->GetObjectID()));
        // One data point that fails ends the whole list. The data points handled before it keep
        // their places in the scenes.
        if (!AddSceneDatapoint2(controller, *object, element.child(P::tagScenes)))
            return false;
    }
    if (!any)
        report.Log(LogLevel::Trace, "Configuration contains no datapoints.");
    return true;
}

// Puts one data point into each scene listed below it, with its value, exit value, delays and
// flags. The scenes are looked up by number and created on demand, so the method works both after
// ConfigureScenes2 and after ConfigureTimerScenes.
bool EboConfigLib::AddSceneDatapoint2(AmoMapDP& controller, AmoObject& object, const pugi::xml_node& scenes)
{
    const Reporter report(__func__, errorContainer);
    if (!scenes.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        report.Log(LogLevel::Trace, [&] {
            return "Configuration contains no scenes for data point " + std::to_string(object.GetObjectID());
        });
        return true;
    }
    const std::string name = object.GetName();
    for (pugi::xml_node element : scenes.children()) {
        if (element.type() != pugi::node_element)
            continue;
        const unsigned number = element.attribute("Index").as_uint(0);
        if (number == 0) {
            report.Error("Scene index is invalid for data point " + name);
            return false;
        }
        const std::string sceneText = std::to_string(number);
        // An existing scene is taken as it is, so its name is kept. Only a scene created here
        // without a name gets a default one, for example Scene7 for number 7.
        auto scene = controller.GetSceneByNumber_ptr(number);
        if (!scene) {
            scene = controller.CreateSceneWithNumber_ptr(number, 0, true);
            if (scene && scene->GetName().empty())
                scene->SetName(fmt::format("Scene{}", number));
        }
        if (!scene) {
            report.Error("Failed to get scene object with index " + sceneText);
            return false;
        }
        // This replaces the enabled flag the scene had before. It also comes ahead of the check of
        // the view below, so a scene stays enabled even if the entry is then skipped.
        scene->SetEnabled(true);

        // A view is stored in the scene under its own id, but the type of its value comes from the
        // data point it refers to. A view whose data point cannot be found only skips this entry
        // with a warning; the other data points are still read. For shared_from_this the object
        // must be owned by a shared pointer, which AddSceneDatapoints2 holds during the call.
        std::shared_ptr<AmoObject> typeSource = object.shared_from_this();
        if (auto view = dynamic_cast<AmoDPView*>(&object)) {
            typeSource = ViewDataPoint(*view);
            if (!typeSource) {
                auto channel = controller.GetChannel_ptr();
                report.Log(LogLevel::Warning,
                           fmt::format("Failed to configure data point {} ({}) in scene {} of channel {}: Data point "
                                       "view has no or invalid referenced data point.",
                                       name, object.GetObjectID(), number, channel ? channel->GetName() : "<nullptr>"));
                continue;
            }
        }
        const auto type = FunctionChannels::TargetValueType(*typeSource);
        if (!type) {
            report.Error("Failed to set value type from data point " + name + " in scene " + sceneText);
            return false;
        }
        const auto invalid = [&](const std::string& text, const std::exception& e) {
            report.ErrorFrom(e, "Invalid value '" + text + "' for data point " + name + " in scene " + sceneText);
        };
        // An empty text gives the empty value, except for an object reference.
        const auto fill = [&](AMOVALUE& value, const std::string& text) {
            // The type is set anew on each call, because the same value object is used for the
            // value and the exit value and may have been left with the empty type in between.
            value.SetValueType(*type);
            if (text.empty() && *type != AmoValueType_String)
                value.SetValueType(AmoValueType_Empty);
            else
                FunctionChannels::AssignFromText(value, text);
        };
        AMOVALUE value;
        const std::string valueText = element.attribute("Value").value();
        // AssignFromText reports unreadable text by an exception. It is caught here, so that a bad
        // value ends the channel with an error naming data point and scene.
        try {
            fill(value, valueText);
        } catch (const std::exception& e) {
            invalid(valueText, e);
            return false;
        }
        const std::uint32_t id = object.GetObjectID();
        // The destination is added first, since the value, the flags and the delay below are all
        // addressed by its id. A value that cannot be set is reported, but does not end the loop.
        scene->destinations.Add(object);
        if (!scene->SetDestinationValue(id, value))
            report.Report(LogLevel::Error,
                          "Failed to set destination value for data point " + name + " in scene " + sceneText,
                          SyslogSeverity::Warning);
        // An entry without an Enabled attribute is disabled, and one without a Delay gets 0.
        if (auto destination = scene->FindDestination(id)) {
            destination->enabled = element.attribute("Enabled").as_bool(false);
            destination->delay = element.attribute("Delay").as_int(0);
        }
        // The exit value is read in the object's own type, also after an empty Value.
        const pugi::xml_attribute exitAttribute = element.attribute("ExitValue");
        const std::string exitText = exitAttribute.value();
        try {
            // An empty exit text gives the empty value for strings too, unlike an empty Value. For
            // a string data point, Value="" stays an empty string, while ExitValue="" becomes the
            // empty value.
            if (exitText.empty())
                value.SetValueType(AmoValueType_Empty);
            else
                fill(value, exitText);
        } catch (const std::exception& e) {
            invalid(exitText, e);
            return false;
        }
        if (!scene->SetDestinationOppositeValue(id, value))
            report.Report(LogLevel::Error,
                          "Failed to set destination exit value for data point " + name + " in scene " + sceneText,
                          SyslogSeverity::Warning);
        // Whether the attribute exists decides here, not its text: ExitValue="" enables the exit
        // entry with an empty value, and an entry without the attribute is disabled.
        if (auto opposite = scene->FindOpposite(id)) {
            opposite->enabled = static_cast<bool>(exitAttribute);
            opposite->delay = element.attribute("ExitDelay").as_int(0);
        }
    }
    return true;
}

// Older layout: the data points are listed once for the whole scene set, and each of them goes
// into every scene in use. No scenes are created here; the method works with those the controller
// already has.
bool EboConfigLib::AddSceneDatapoints(AmoMapDP& controller, const pugi::xml_node& sceneSet)
{
    const Reporter report(__func__, errorContainer);
    const std::string name = controller.GetName();
    const pugi::xml_node scenes = sceneSet.child(P::tagScenes);
    std::size_t n = 0;
    for (pugi::xml_node scene : scenes.children(P::tagScene)) {
        (void)scene;
        ++n;
    }
    if (n == 0) {
        report.Error(name + " contains no Scenes!");
        return false;
    }
    if (!sceneSet.child(P::tagDataPoints)) {
        report.Error(name + ": Configuration contains no datapoints!");
        return false;
    }
    // The number of scenes in the file is cut to what the controller holds. With 10 scenes in the
    // file and 8 in the controller, n becomes 8, a warning is given, and the loop below fills
    // indexes 0 to 7.
    const std::size_t c = controller.destinations.GetCount();
    if (n > c) {
        n = c;
        report.Warning(name + " has more than " + std::to_string(c) + " defined Scenes. Scenes with index greater " +
                       std::to_string(c) + " will be ignored!");
    }
    for (pugi::xml_node dataPoint : sceneSet.children(P::tagDataPoints)) {
        const std::string text = dataPoint.child_value();
        const std::uint32_t id = platform->GetObjectIdByUrn(text);
        if (id == AMO_INVALID_ID) {
            report.Error(name + ": Unable to find data point with ID " + text + ".");
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (auto scene = controller.destinations.GetObjectAt_ptr<AmoMapDP>(i)) {
                scene->destinations.Add(id);
                // The empty value is a placeholder that stays for data points without an entry in
                // a scene. ConfigureScenes replaces it for the others.
                scene->SetDestinationValue(id, AMOVALUE());
            }
    }
    return true;
}

bool EboConfigLib::ConfigureScenes(AmoMapDP& controller, const pugi::xml_node& scenes)
{
    const Reporter report(__func__, errorContainer);
    const std::string name = controller.GetName();
    if (!scenes.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        report.Error(name + ": Scene configuration is empty.");
        return false;
    }
    for (pugi::xml_node element : scenes.children()) {
        if (element.type() != pugi::node_element)
            continue;
        const std::string numberText = element.child_value(P::tagNumber);
        // Zero is refused along with unreadable text, because the subtraction below would wrap it
        // round to a huge index.
        const auto number = ScanNumber<std::uint32_t>(numberText);
        if (!number || *number == 0) {
            report.Error(name + ": Scene index is invalid.");
            return false;
        }
        // Numbers in the file start at 1 and positions in the controller at 0, so scene 3 is at
        // index 2. A controller without any scenes is not covered by the skip that follows; it
        // goes on to the lookup, where a null scene is an error.
        const std::size_t i = *number - 1;
        // A number beyond the controller's scenes is skipped with a warning;
        // the scenes after it are still read.
        if (controller.destinations.GetCount() != 0 && i >= controller.destinations.GetCount()) {
            report.Warning(name + ": Scene number " + std::to_string(*number) + " is beyond the " +
                           std::to_string(controller.destinations.GetCount()) +
                           " scenes of the scene set and is ignored!");
            continue;
        }
        auto scene = controller.destinations.GetObjectAt_ptr<AmoMapDP>(i);
        if (!scene) {
            report.Error(name + ": Scene object is NULL for index = " + std::to_string(i));
            return false;
        }
        scene->SetEnabled(true);
        scene->SetName(element.child_value(P::tagName));
        // The entries are sibling elements of the same name, so finding one is enough to know that
        // the loop below has work. A scene without entries ends the channel with an error.
        if (!element.child(P::tagSceneEntries)) {
            report.Error(name + ": SceneEntry has no configuration!");
            return false;
        }
        for (pugi::xml_node sceneEntry : element.children(P::tagSceneEntries)) {
            const std::string idText = sceneEntry.child_value(P::tagId);
            const std::uint32_t id = platform->GetObjectIdByUrn(idText);
            if (id == AMO_INVALID_ID) {
                report.Error(fmt::format("{}: Unable to find data point with ID = {}  within scene configuration!",
                                         name, idText));
                return false;
            }
            auto object = controller.container.lock() ? controller.container.lock()->GetObjectFromID_ptr(id) : nullptr;
            if (!object) {
                report.Error(name + ": Data point with ID = " + std::to_string(id) + " does not exist in DOM!");
                return false;
            }
            const auto type = FunctionChannels::TargetValueType(*object);
            if (!type) {
                report.Error("Failed to set value type from data point " + object->GetName() + " in scene " +
                             std::to_string(*number));
                return false;
            }
            AMOVALUE value(*type);
            const std::string text = sceneEntry.child_value(P::tagValue);
            if (text.empty() && *type != AmoValueType_String) {
                value.SetValueType(AmoValueType_Empty);
            } else {
                // A bad value fails this channel like in the current layout instead of leaving the load.
                try {
                    FunctionChannels::AssignFromText(value, text);
                } catch (const std::exception& e) {
                    report.ErrorFrom(e,
                                     "Invalid value '" + text + "' for data point " + object->GetName() + " in scene " +
                                         std::to_string(*number));
                    return false;
                }
            }
            if (!scene->SetDestinationValue(id, value))
                report.Report(LogLevel::Error,
                              name + ": Failed to set destination value for scene nr = " + std::to_string(*number) +
                                  " within scene configuration!",
                              SyslogSeverity::Warning);
            // Finds the destination that AddSceneDatapoints made for this data point. Without one,
            // the flags and the delay are passed over silently. An unreadable delay counts as 0.
            if (auto destination = scene->FindDestination(id)) {
                destination->enabled = BoolStringToBoolValue(sceneEntry.child_value(P::tagIsActive));
                destination->delay = ScanNumber<std::int32_t>(sceneEntry.child_value(P::tagDelay)).value_or(0);
                destination->learnIn = BoolStringToBoolValue(sceneEntry.child_value(P::tagLearnIn));
            }
        }
    }
    return true;
}

} // namespace Lurn
