// Parameters of an object file, in the element form and the set form, into
// the object's parameter set; "autoChannel" references go to the queue of
// the channel view being read, "copyToChannel" parameters of a channel view
// are referred to from the view's channel. Problems here are logged only.

#include "Loader/WalkSupport.h"
#include "Loader/ParameterSets.h"
#include "Core/ConfigurationNamespace.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <cstring>
#include <optional>

namespace Lurn {

namespace {

// pugixml's text of an element: the value of its first text child, "" when it has none.
bool HasText(const pugi::xml_node& element)
{
    for (const auto child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return true;
    return false;
}

void WriteParameter(HasParameterSet& parameters, const std::string& set, const std::string& key, std::string value,
                    const Reporter& report)
{
    if (!parameters.SetParameter(set, key, std::move(value)))
        report.Log(LogLevel::Error, "Failed to write parameter " + set + "/" + key + " to object.");
}

} // namespace

std::string RemoveNamespaceFromString(std::string text)
{
    return std::string(Ebo::WithoutConfPrefix(text));
}

void EboConfigLib::ExtractParameterSetFromXmlDocument(const pugi::xml_document& document, unsigned objectId,
                                                      const std::shared_ptr<HasParameterSet>& parameters,
                                                      AmoChannelView* channelView)
{
    if (!parameters)
        return;
    const Reporter report(__func__);
    const auto root = document.first_child();
    for (const auto child : root.children())
        ExtractParameterSetFromChilds(child, std::strcmp(child.name(), Processor::tagParameters) != 0, objectId,
                                      parameters, channelView);

    for (const auto set : root.child(Processor::tagParameterSets).children(Processor::tagParameterSet)) {
        const auto setName = set.attribute("Set");
        if (!setName)
            continue;
        for (const auto parameter : set.children(Processor::tagParameter)) {
            const auto key = parameter.attribute("Key");
            if (!key)
                continue;
            if (ExtractParameterSetParameterReference(parameter, setName.value(), key.value(), objectId))
                continue;
            const auto value = parameter.attribute("Value");
            if (!value)
                continue;
            WriteParameter(*parameters, setName.value(), key.value(), value.value(), report);
        }
    }
}

void EboConfigLib::ExtractParameterSetFromChilds(const pugi::xml_node& element, bool setRequired, unsigned objectId,
                                                 const std::shared_ptr<HasParameterSet>& parameters,
                                                 AmoChannelView* channelView)
{
    if (!element || !parameters)
        return;
    const auto setAttribute = element.attribute("ParameterSet");
    if (!setAttribute && setRequired)
        return;
    const std::string elementSet = setAttribute ? setAttribute.value() : "";

    // The view's channel, looked up for the first parameter copied to it:
    // most elements have none.
    std::optional<std::shared_ptr<AmoChannel>> channelOfView;
    const auto findViewChannel = [&] {
        if (!channelOfView) {
            channelOfView.emplace();
            if (channelView && channelView->channelId != AMO_INVALID_ID)
                if (const auto dom = domAccess ? domAccess->GetDom() : nullptr)
                    *channelOfView = std::dynamic_pointer_cast<AmoChannel>(
                        dom->GetObjectMap().GetObject_ptr(channelView->channelId));
        }
        return *channelOfView;
    };

    const Reporter report(__func__);
    const auto parameterStep = [&](const pugi::xml_node& node, const std::string& set) {
        const std::string key = RemoveNamespaceFromString(node.name());
        if (ExtractParameterSetParameterReference(node, set, key, objectId))
            return;
        if (std::string value = node.text().get(); !value.empty())
            WriteParameter(*parameters, set, key, std::move(value), report);
        if (!channelView || !node.attribute("copyToChannel").as_bool(false))
            return;
        if (const auto viewChannel = findViewChannel()) {
            const auto viewId = channelView->GetObjectID();
            const std::weak_ptr<AmoParameterSet> viewParameters = std::shared_ptr<AmoParameterSet>(parameters);
            if (!viewChannel->CreateReferencedParameter(set, key, viewId, viewParameters, set, key,
                                                        AmoParameterSet::ReferenceCreationMode{0}))
                report.Log(LogLevel::Error,
                           "Failed to create reference " + set + "/" + key + " on channel id " +
                               std::to_string(viewChannel->GetObjectID()) + " to parameter " + set + "/" + key +
                               " at channelview id " + std::to_string(viewId));
        }
    };

    if (HasText(element)) {
        if (!elementSet.empty())
            parameterStep(element, elementSet);
        return;
    }
    for (const auto child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (const auto own = child.attribute("ParameterSet"))
            parameterStep(child, own.value());
        else if (!elementSet.empty())
            parameterStep(child, elementSet);
    }
}

bool EboConfigLib::ExtractParameterSetParameterReference(const pugi::xml_node& element, const std::string& set,
                                                         const std::string& key, unsigned objectId)
{
    const Reporter report(__func__);
    if (!element.attribute(Processor::attrParameterSetReference).as_bool(false))
        return false;
    const auto referencedSet = element.attribute(Processor::attrParameterSetReferenceSet);
    const auto referencedKey = element.attribute(Processor::attrParameterSetReferenceKey);
    const auto type = element.attribute(Processor::attrParameterSetReferenceType);
    if (!referencedSet || !referencedKey || !type) {
        report.Log(LogLevel::Error,
                   "Missing referenceSet, referenceKey or referenceType on object id " + std::to_string(objectId));
        return false;
    }
    const std::string target = std::string(referencedSet.value()) + "/" + referencedKey.value();
    if (std::string_view(type.value()) != "autoChannel") {
        report.Log(LogLevel::Error, std::string("Unsupported referenceType: ") + type.value() + " for " + set + "/" +
                                        key + " on object id " + std::to_string(objectId) + " to parameter " + target);
        return false;
    }
    if (componentWalk.parameterSetReferenceCreatorHelper.AddReferenceAttributes(set, key, referencedSet.value(),
                                                                                referencedKey.value()))
        return true;
    report.Log(LogLevel::Error, "Failed to register reference " + set + "/" + key + " to parameter " + target +
                                    " on object id " + std::to_string(objectId));
    return false;
}

// Delayed references.

ParameterSetReferenceCreator ParameterSetReferenceCreatorHelper::Create(HasParameterSet& object, unsigned id,
                                                                        const std::shared_ptr<HasParameterSet>& target)
{
    const Reporter report(__func__);
    if (registered)
        report.Log(LogLevel::Error, "duplicate call to create");
    return ParameterSetReferenceCreator(object, id, target, *this);
}

bool ParameterSetReferenceCreatorHelper::AddReferenceAttributes(const std::string& set, const std::string& key,
                                                                std::string_view referencedSet,
                                                                std::string_view referencedKey)
{
    if (!registered || !creator)
        return false;
    creator->Add(set, key, std::string(referencedSet), std::string(referencedKey));
    return true;
}

ParameterSetReferenceCreator::ParameterSetReferenceCreator(
    HasParameterSet& object, unsigned id, const std::shared_ptr<HasParameterSet>& target,
    ParameterSetReferenceCreatorHelper& helper)
    : object(object), helper(helper)
{
    if (!target) {
        helper.creator = this;
        helper.registered = true;
        return;
    }
    targetId = id;
    this->target = target;
}

ParameterSetReferenceCreator::~ParameterSetReferenceCreator()
{
    const Reporter report(__func__);
    if (!references.empty())
        report.Log(LogLevel::Warning,
                   "Failed to create all delayed references, remaining count: " + std::to_string(references.size()));
    if (!target && helper.registered) {
        helper.registered = false;
        helper.creator = nullptr;
    }
}

void ParameterSetReferenceCreator::Add(const std::string& set, const std::string& key, std::string referencedSet,
                                       std::string referencedKey)
{
    const Reporter report(__func__);
    report.Log(LogLevel::Trace, [&] {
        return "saving reference attributes " + set + "/" + key + " to parameter " + referencedSet + "/" +
               referencedKey;
    });
    references.push_back({set, key, std::move(referencedSet), std::move(referencedKey)});
}

void ParameterSetReferenceCreator::Create(unsigned id, const std::shared_ptr<HasParameterSet>& target)
{
    const Reporter report(__func__);
    const std::weak_ptr<AmoParameterSet> weakTarget = std::shared_ptr<AmoParameterSet>(target);
    for (const auto& reference : references) {
        const std::string text = reference.set + "/" + reference.key + " to parameter " + reference.referencedSet +
                                 "/" + reference.referencedKey + " on object id " + std::to_string(id);
        report.Log(LogLevel::Trace, [&] { return "creating reference " + text; });
        if (!object.CreateReferencedParameter(reference.set, reference.key, id, weakTarget, reference.referencedSet,
                                              reference.referencedKey, AmoParameterSet::ReferenceCreationMode{0}))
            report.Log(LogLevel::Error, "Failed to create reference " + text);
    }
    references.clear();
}

} // namespace Lurn
