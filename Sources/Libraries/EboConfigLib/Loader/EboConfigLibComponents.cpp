// Components of a sub-device: the files of "components" claim components
// that the device predefines, those of "genericcomponents" and (at any
// depth, up to a bound) "genericsubcomponents" create new ones, marked for
// deletion at the next commissioning.

#include "Loader/ComponentWalk.h"

#include "AmoModel.h"

#include <algorithm>

namespace Lurn {

using Walk::FileName;

std::optional<std::string> EboConfigLib::GetLogicalNameFromFile(const FileIterator& file)
{
    const auto document = file.Load();
    if (!document)
        return std::nullopt;
    return std::string(document->first_child().child_value(Processor::tagLogicalName));
}

bool EboConfigLib::ProcessComponents(const IXmlFileLoader& folder, AmoObject* parent, bool generic, bool subComponent)
{
    return Walk::GuardFilesystem(*this, "ProcessComponents", [&] {
        if (componentDepth >= MAX_COMPONENT_DEPTH) {
            LURN_REPORT_AS(folder.Path().string() + ": Components are nested more than " +
                               std::to_string(MAX_COMPONENT_DEPTH) + " levels deep!",
                           "ProcessComponents");
            return false;
        }
        if (!Walk::FirstVisit(*this, folder, "ProcessComponents"))
            return true;
        ++componentDepth;
        struct Leave {
            unsigned& depth;
            ~Leave() { --depth; }
        } leave{componentDepth};
        return Walk::ReadFilesByLogicalName(*this, folder, "ProcessComponents", [&](const FileIterator& file) {
            return ProcessComponent(file, parent, generic, subComponent);
        });
    });
}

bool EboConfigLib::ProcessComponent(const FileIterator& file, AmoObject* parent, bool generic, bool subComponent)
{
    const auto document = Walk::LoadFile(*this, file, "ProcessComponent");
    if (!document)
        return false;
    const char* rootName = !generic        ? Processor::tagComponent
                           : !subComponent ? Processor::tagGenericComponent
                                           : Processor::tagGenericSubComponent;
    const auto root = document->child(rootName);
    if (!root) {
        LURN_REPORT(FileName(file) + " has an empty configuration!");
        return false;
    }
    const std::string entityId = root.child_value(Processor::tagEntityId);
    if (entityId.empty()) {
        LURN_REPORT(FileName(file) + ": EntityID is empty!");
        return false;
    }
    const std::string logicalName = GetValueFromXml(root, Processor::tagLogicalName, false);
    if (logicalName.empty()) {
        const std::string text = FileName(file) + ": LogicalName is empty!";
        LURN_LOG(LogLevel::Error, text);
        AddMessageToContainer(text, true);
        return false;
    }
    const std::string typeUrn = GetValueFromXml(root, Processor::tagTypeUrn, false);
    if (typeUrn.empty()) {
        LURN_REPORT(FileName(file) + ": TypeUrn is empty!");
        return false;
    }

    std::shared_ptr<AmoComponent> component;
    if (!generic) {
        component = domAccess->GetUnusedComponent_ptr();
    } else if (!parent) {
        const std::string text = FileName(file) + ": Parent object not found!";
        LURN_LOG(LogLevel::Error, text);
        AddMessageToContainer(text, true);
        return false;
    } else if (!subComponent) {
        component = domAccess->CreateGenericComponent_ptr(logicalName, AMO_INVALID_ID, parent->GetObjectID());
    } else {
        component = domAccess->CreateGenericSubComponent_ptr(logicalName, parent->GetThis_ptr<AmoComponent>(),
                                                             AMO_INVALID_ID);
    }
    if (!component) {
        LURN_REPORT(std::string("[EboConfigLib::ProcessComponent] ") +
                    (generic ? "Failed to create component '" + logicalName + "'" : "No unused component found."));
        return false;
    }

    guidIdMap.insert({entityId, component->GetObjectID()});
    std::uint32_t parentId = 0;
    if (generic)
        parentId = parent->GetObjectID();
    else if (const auto owner = component->parent.lock())
        parentId = owner->GetObjectID();
    parentChildMap.insert({parentId, component->GetObjectID()});

    if (std::string entityName = GetValueFromXml(root, Processor::tagEntityName, false); !entityName.empty())
        component->entityName = std::move(entityName);
    Walk::SetFieldHandler(platform, *component, GetValueFromXml(root, Processor::tagFieldHandlerName, true));

    const auto tracking = root.child(Processor::tagConfigurationChangeTracking);
    if (tracking && tracking.first_child()) {
        auto record = std::make_shared<AmoComponent::ConfigurationChangeTracking>();
        bool found = false;
        const auto takeOptionalTagValue = [&](pugi::xml_node node, const char* name, std::string& target) {
            if (std::string value = GetValueFromXml(node, name, true); !value.empty()) {
                target = std::move(value);
                found = true;
            }
        };
        takeOptionalTagValue(tracking, Processor::tagEboChangeId, record->changeId);
        if (const auto result = tracking.child(Processor::tagConfigurationResult); result && result.first_child()) {
            takeOptionalTagValue(result, Processor::tagState, record->state);
            takeOptionalTagValue(result, Processor::tagTimestamp, record->timestamp);
            takeOptionalTagValue(result, Processor::tagSuccessConfigurationId, record->successConfigurationId);
        }
        if (found)
            component->changeTracking = std::move(record);
    }

    ExtractParameterSetFromXmlDocument(*document, component->GetObjectID(), component);
    component->SetVisible(true);
    component->SetEnabled(true);
    component->typeUrn = typeUrn;
    component->SetName(logicalName);
    if (generic)
        component->SetMetaData("DeleteOnEboCommisioning", "true");

    const bool done = Walk::GuardFilesystem(*this, "ProcessComponent", [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        if (auto channels = file.Directory(folder / "channels");
            channels && !ProcessComponentChannels(*channels, component.get(), false, generic))
            return false;
        if (auto references = file.Directory(folder / "channelrefs");
            references && !ProcessComponentChannels(*references, component.get(), true, generic))
            return false;
        if (auto subComponents = file.Directory(folder / "genericsubcomponents");
            subComponents && !ProcessComponents(*subComponents, component.get(), true, true))
            return false;
        return true;
    });
    if (!done)
        return false;
    LURN_LOG(LogLevel::Trace, "component done '" + file.Path().string() + "'");
    return true;
}

bool EboConfigLib::RememberComponentFolder(const std::string& canonicalPath)
{
    if (std::find(walkedComponentFolders.begin(), walkedComponentFolders.end(), canonicalPath) !=
        walkedComponentFolders.end())
        return false;
    walkedComponentFolders.push_back(canonicalPath);
    return true;
}

} // namespace Lurn
