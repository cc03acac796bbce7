// Components of a sub-device: the files of "components" claim components
// that the device predefines, those of "genericcomponents" and (at any
// depth, up to a bound) "genericsubcomponents" create new ones, marked for
// deletion at the next commissioning.

#include "Loader/ComponentWalk.h"
#include "Loader/Components.h"
#include "Loader/ObjectFile.h"

#include "AmoModel.h"

#include <algorithm>

namespace Lurn {

using Walk::FileName;

// Turns folders of component files into component objects and descends into the channels, channel
// references and subcomponents below them. ProcessComponents walks one folder and calls
// ProcessComponent for each file, which calls ProcessComponents again for nested generic
// subcomponents. That recursion is bounded by the depth counter and the visited folders kept in
// componentWalk. LogicalNameOf separates a missing document, which gives no value, from a document
// without a logical name, which gives an empty string.
std::optional<std::string> LogicalNameOf(const std::optional<pugi::xml_document>& document)
{
    if (!document)
        return std::nullopt;
    return std::string(document->first_child().child_value(Processor::tagLogicalName));
}

bool EboConfigLib::ProcessComponents(const IXmlFileLoader& folder, AmoObject* parent, bool generic, bool subComponent)
{
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        // Tested before the counter goes up, so exactly MAX_COMPONENT_DEPTH levels may be open at
        // once. With a limit of 3, depths 0, 1 and 2 enter and a fourth nested folder is refused.
        if (componentWalk.componentDepth >= MAX_COMPONENT_DEPTH) {
            report.Error(folder.Path().string() + ": Components are nested more than " +
                         std::to_string(MAX_COMPONENT_DEPTH) + " levels deep!");
            return false;
        }
        // Stands before the increment, so this early return leaves the depth unchanged.
        if (!Walk::FirstVisit(*this, folder, report))
            return true;
        ++componentWalk.componentDepth;
        // The destructor lowers the depth on every way out, including an exception. Otherwise a
        // failed folder would use up a level for its later siblings.
        struct Leave {
            unsigned& depth;
            ~Leave() { --depth; }
        } leave{componentWalk.componentDepth};
        return Walk::ReadFilesByLogicalName(folder, report, [&](const FileIterator& file) {
            return ProcessComponent(file, parent, generic, subComponent);
        });
    });
}

// Gets the component object by one of three ways, records it, fills it from the file and then
// reads the folders below it. The object has to be complete first, because those folders attach
// their contents to it.
bool EboConfigLib::ProcessComponent(const FileIterator& file, AmoObject* parent, bool generic, bool subComponent)
{
    const Reporter report(__func__, errorContainer);
    const char* rootName = !generic        ? Processor::tagComponent
                           : !subComponent ? Processor::tagGenericComponent
                                           : Processor::tagGenericSubComponent;
    auto opening = Walk::ConfigurationOpening(rootName, file);
    // A missing logical name is to be reported as a warning here. ConfigurationOpening has to
    // supply this entry, since it is dereferenced directly.
    opening.noLogicalName->severity = SyslogSeverity::Warning;
    const auto opened = Walk::Open(*this, file, report, opening);
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& logicalName = opened->logicalName;
    const auto typeUrn =
        Walk::Require(root, Processor::tagTypeUrn, {"", file, ": TypeUrn is empty!"}, report, Walk::Read::Logged);
    if (!typeUrn)
        return false;

    std::shared_ptr<AmoComponent> component;
    // A predefined component is claimed from the unused ones and needs no parent argument. Both
    // generic kinds need one, as its id or the parent component itself goes into their creation.
    if (!generic) {
        component = domAccess->GetUnusedComponent_ptr();
    } else if (!parent) {
        report.Report(LogLevel::Error, FileName(file) + ": Parent object not found!", SyslogSeverity::Warning);
        return false;
    } else if (!subComponent) {
        component = domAccess->CreateGenericComponent_ptr(logicalName, AMO_INVALID_ID, parent->GetObjectID());
    } else {
        // A subcomponent hangs below another component, so the parent must be an AmoComponent; the
        // recursive call below passes one.
        component = domAccess->CreateGenericSubComponent_ptr(logicalName, parent->GetThis_ptr<AmoComponent>(),
                                                             AMO_INVALID_ID);
    }
    if (!component) {
        report.Error(std::string("[EboConfigLib::") + report.Method() + "] " +
                     (generic ? "Failed to create component '" + logicalName + "'" : "No unused component found."));
        return false;
    }

    // A generic component is recorded under the parent passed in, a claimed one under the parent
    // it already has. If that parent no longer exists, the id stays 0.
    std::uint32_t parentId = 0;
    if (generic)
        parentId = parent->GetObjectID();
    else if (const auto owner = component->parent.lock())
        parentId = owner->GetObjectID();
    if (!Walk::Record(*this, file, report, opened->entityId, component->GetObjectID(), parentId))
        return false;

    if (std::string entityName = GetValueFromXml(root, Processor::tagEntityName, false); !entityName.empty())
        component->entityName = std::move(entityName);
    Walk::SetFieldHandler(platform, *component, GetValueFromXml(root, Processor::tagFieldHandlerName, true));

    const auto tracking = root.child(Processor::tagConfigurationChangeTracking);
    if (tracking && tracking.first_child()) {
        // The record is filled apart from the component and attached only if at least one value
        // was found. A file with nothing but a timestamp still gets a record; one with only empty
        // tags gets none and keeps the component's present tracking.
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

    ExtractParameterSetFromXmlDocument(opened->document, component->GetObjectID(), component);
    // Visible and enabled are fixed for components, whereas channels take both from their file.
    component->SetVisible(true);
    component->SetEnabled(true);
    component->typeUrn = *typeUrn;
    component->SetName(logicalName);
    // Claimed components belong to the device and stay unmarked; only those created here get the
    // mark.
    if (generic)
        component->SetMetaData("DeleteOnEboCommisioning", "true");

    // Each folder is optional, and the first failure ends the sequence: channels, then references,
    // then subcomponents.
    const bool done = Walk::GuardFilesystem(report, [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        if (auto channels = file.Directory(folder / "channels");
            channels && !ProcessComponentChannels(*channels, component.get(), false, generic))
            return false;
        if (auto references = file.Directory(folder / "channelrefs");
            references && !ProcessComponentChannels(*references, component.get(), true, generic))
            return false;
        // Subcomponents are read as generic even below a claimed component, with this component as
        // their parent.
        if (auto subComponents = file.Directory(folder / "genericsubcomponents");
            subComponents && !ProcessComponents(*subComponents, component.get(), true, true))
            return false;
        return true;
    });
    if (!done)
        return false;
    report.Log(LogLevel::Trace, [&] { return "component done '" + file.Path().string() + "'"; });
    return true;
}

// Returns true the first time a path is seen and false after that. The comparison is by plain
// text, so callers must pass canonical paths, or two spellings of one folder would count as two.
bool EboConfigLib::RememberComponentFolder(const std::string& canonicalPath)
{
    if (std::find(componentWalk.walkedComponentFolders.begin(), componentWalk.walkedComponentFolders.end(),
                  canonicalPath) != componentWalk.walkedComponentFolders.end())
        return false;
    componentWalk.walkedComponentFolders.push_back(canonicalPath);
    return true;
}

} // namespace Lurn
