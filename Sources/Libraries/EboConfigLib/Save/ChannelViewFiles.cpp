// The files of a channel view made on the device: the view's file with the
// function parameters of its function from the device's function
// definitions, its folder, and one file per data point view in it.

#include "Save/Creation.h"
#include "Save/EboFileCreator.h"

#include "Core/Report.h"
#include "Core/Processor.h"
#include "PathText.h"
#include "XmlName.h"

#include "AmoProjectObjects.h"
#include "DevicePath.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

constexpr const char* viewIndent = "  ";

// The value of the set that is the set's own (not a reference); none when
// the set holds no such value.
std::optional<std::string> OwnValue(const AmoParameterSet& parameters, const std::string& set, const std::string& key)
{
    const auto& sets = parameters.GetParameterSets();
    const auto found = sets.find(set);
    // A referenced value counts as none, so the caller falls back to the definition's default for
    // it.
    if (found == sets.end() || parameters.GetReference(set, key))
        return std::nullopt;
    const auto value = found->second.find(key);
    // A stored empty text is still returned as a value. The caller needs the difference: none
    // allows the default, an empty one suppresses it.
    return value == found->second.end() ? std::nullopt : std::optional<std::string>(value->second);
}

// The parameters of the function element for the channel type: none when
// the function does not apply to it.
std::vector<FunctionParameter> ParametersOf(pugi::xml_node function, const std::string& channelType,
                                            const fs::path& file, const Reporter& report)
{
    bool applies = false;
    // One matching channel type is enough; a function that lists no channel types applies to none.
    for (const auto type : function.child("channelTypes").children("channelType"))
        if (channelType == type.attribute("urn").value()) {
            applies = true;
            break;
        }
    std::vector<FunctionParameter> parameters;
    if (!applies)
        return parameters;
    for (const auto element : function.child("parameters").children("parameter")) {
        FunctionParameter parameter;
        // The key is taken out because it becomes the element's name; the other attributes are
        // kept in their order, to be copied onto that element.
        for (const auto attribute : element.attributes()) {
            if (std::string_view(attribute.name()) == "key")
                parameter.key = attribute.value();
            else
                parameter.attributes.emplace_back(attribute.name(), attribute.value());
        }
        // The key becomes an element name of the view's file.
        if (!IsXmlName(parameter.key)) {
            // Only this parameter is left out; the ones after it are still read.
            report.Log(LogLevel::Warning,
                       "Function parameter without a valid key \"" + parameter.key + "\" skipped in " + Quoted(file));
            continue;
        }
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// The load refuses a view or data point view file without one of these
// texts, and with it the whole project: such an object gets no file.
bool HasTexts(const AmoObject& object, std::initializer_list<std::pair<const char*, const std::string*>> required,
              const Reporter& report)
{
    // Stops at the first empty text, so the record names one missing text even if several are
    // empty.
    for (const auto& [what, text] : required)
        if (text->empty()) {
            report.Log(LogLevel::Error, DomWorker::Describe(object) + " has no " + what +
                                            ": no file is written, the next load would refuse it.");
            return false;
        }
    return true;
}

} // namespace

fs::path EboFileCreator::DefinitionsFolder()
{
    return DevicePath("/opt/lurn/etc/ravolink/definitions/");
}

std::vector<FunctionParameter> EboFileCreator::GetFunctionParameters(const AmoChannelView& view)
{
    const Reporter report(__func__);
    // A device without definitions gives none; the folder is read anew for
    // every view.
    boost::system::error_code ec;
    // The overloads with an error code do not throw: a missing folder or a failed step ends the
    // loop, and the result is empty. The order of the entries is not specified, so a function URN
    // should be defined in one file only.
    for (fs::directory_iterator it(DefinitionsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // A separate error code, so that an entry whose status can't be read is skipped without
        // ending the loop through ec.
        boost::system::error_code statusError;
        if (file.extension() != ".xml" || !fs::is_regular_file(it->status(statusError)))
            continue;
        pugi::xml_document document;
        // A file that does not parse is passed over, and the search goes on with the next.
        if (!document.load_file(file.c_str()))
            continue;
        for (const auto function : document.child("functions").children("function"))
            if (view.urn == function.attribute("urn").value())
                return ParametersOf(function, view.channelTypeUrn, file, report);
    }
    return {};
}

// Writes one element per defined parameter, named by its key. With defaultValue "5", an own value
// "7" gives the text 7, an own empty value gives no text, and no own value gives the text 5. The
// attribute defaultValue is copied in all three cases.
bool EboFileCreator::AddFunctionParameters(pugi::xml_node node, const AmoChannelView& view)
{
    const auto parameters = GetFunctionParameters(view);
    auto element = node.append_child(Processor::tagFunctionParameters);
    element.append_attribute("ParameterSet") = "Visu";
    // Without a "Visu" set the element stays in the file with its ParameterSet attribute but no
    // children, so the defaults are not written either.
    if (view.GetParameterSets().count("Visu") == 0)
        return true;
    for (const FunctionParameter& parameter : parameters) {
        auto child = element.append_child(parameter.key.c_str());
        const auto own = OwnValue(view, "Visu", parameter.key);
        if (own && !own->empty())
            child.text() = own->c_str();
        for (const auto& [name, value] : parameter.attributes) {
            // The element's set is named last, once.
            if (name == "ParameterSet")
                continue;
            child.append_attribute(name.c_str()) = value.c_str();
            if (!own && name == "defaultValue" && !value.empty())
                child.text() = value.c_str();
        }
        child.append_attribute("ParameterSet") = "Visu";
    }
    return true;
}

// Complements AddFunctionParameters: it writes each set except "Visu", which that method has
// handled. References are left out, so a set that holds nothing else becomes an element without
// parameters.
bool EboFileCreator::AddOtherParameters(pugi::xml_node node, const AmoChannelView& view)
{
    auto sets = node.append_child(Processor::tagParameterSets);
    for (const auto& [name, values] : view.GetParameterSets()) {
        if (name == "Visu")
            continue;
        auto set = sets.append_child(Processor::tagParameterSet);
        set.append_attribute("Set") = name.c_str();
        for (const auto& [key, value] : values) {
            if (view.GetReference(name, key))
                continue;
            auto parameter = set.append_child(Processor::tagParameter);
            parameter.append_attribute("Key") = key.c_str();
            parameter.append_attribute("Value") = value.c_str();
        }
    }
    return true;
}

// Builds the view's document in memory, adds its file, makes its folder and then adds a file for
// each data point view. The texts are checked before the creation starts, so a refused view has
// touched nothing by then.
bool EboFileCreator::CreateChannelView(const AmoChannelView& view, const fs::path& projectPath) const
{
    const Reporter report(__func__);
    // HasTexts takes addresses, so this text and the entity name need variables that live through
    // the call.
    const std::string channelUrn = UrnById(view.channelId);
    const std::string entityName = view.entityName;
    if (!HasTexts(view, {{"name", &view.GetName()},
                         {"entity name", &entityName},
                         {"function URN", &view.urn},
                         {"channel type", &view.channelTypeUrn.Get()},
                         {"channel URN", &channelUrn}},
                  report))
        return false;
    Creation creation(*dom, report);
    NewFile file = CreateEmptyFile(Processor::tagChannelView);
    auto root = file.document.document_element();
    AddDefaultElements(root, file.guid, entityName, view.GetName());

    // The channel type id stored in the view's metadata wins; the channel type URN stands in when
    // there is none.
    const std::string channelTypeId = view.GetMetaData("EboChannelTypeId").value_or(view.channelTypeUrn);
    Append(root, {{Processor::tagUrn, view.urn},
                  {Processor::tagChannelTypeId, channelTypeId},
                  {Processor::tagChannelTypeUrn, view.channelTypeUrn},
                  {Processor::tagChannelUrn, channelUrn},
                  {Processor::tagFullName, entityName},
                  {Processor::tagSmartIndex, "1"},
                  {Processor::tagIconId, std::to_string(view.iconId)}});
    AddFunctionParameters(root, view);
    AddOtherParameters(root, view);
    AppendText(root, Processor::tagAssignmentType, "Auto");
    AppendText(root, Processor::tagAssignmentSelection, "Channel").append_attribute("EboOnly") = "true";
    // A view without a timer channel has no timer.
    Append(root, {{Processor::tagUserRestricted, view.userRestricted ? "True" : "False"},
                  {Processor::tagSupportsTimer, view.timerChannelId == AMO_INVALID_ID ? "False" : "True"}});

    const fs::path dir = projectPath / "channelviews";
    // The document must be complete at this point, because nothing is added to it afterwards.
    if (!creation.AddObjectFile(file.guid, view, ContainerId(AmoType::ChannelViews), file.document, dir, viewIndent))
        return false;
    // The folder is named after the view's file: a GUID G gives "channelviews/$G", and its data
    // point views go to "datapointviews" below it. It is made even when the view has no data point
    // views.
    const fs::path folder = dir / ("$" + file.guid);
    if (!creation.MakeDirectories(folder))
        return false;
    if (const auto dpViews = view.ExistingDPViews())
        for (std::size_t i = 0; i < dpViews->GetSize(); ++i) {
            // The cast gives null for an entry that is missing or of another type, and such an
            // entry is skipped. A data point view that can't be created, however, fails the whole
            // view.
            const auto dpView = std::dynamic_pointer_cast<AmoDPView>(dpViews->GetObjectAt_ptr(i, AmoType::DPView));
            if (dpView && !CreateDataPointView(creation, *dpView, view, folder))
                return false;
        }
    // Reached only when the view's file, its folder and all data point view files have succeeded;
    // each failure above returns without it.
    creation.Keep();
    return true;
}

// Takes part in the caller's creation instead of opening one, so that a single Keep covers the
// view together with its data point views.
bool EboFileCreator::CreateDataPointView(Creation& creation, const AmoDPView& dpView, const AmoChannelView& view,
                                         const fs::path& viewFolder) const
{
    // Its records are the view's creation's.
    const std::string entityName = dpView.entityName;
    if (!HasTexts(dpView,
                  {{"name", &dpView.GetName()}, {"entity name", &entityName}, {"data point type", &dpView.dpTypeUrn}},
                  creation.Report()))
        return false;
    NewFile file = CreateEmptyFile(Processor::tagDataPointView);
    auto root = file.document.document_element();
    AddDefaultElements(root, file.guid, entityName, dpView.GetName());
    // The data point URN is written as an empty element; the data point view is described by its
    // type and its index.
    Append(root, {{Processor::tagDataPointTypeUrn, dpView.dpTypeUrn},
                  {Processor::tagDataPointUrn, ""},
                  {Processor::tagIndex, std::to_string(dpView.index)}});

    // The view's object id is passed as the container, where the view itself passes that of the
    // channel views.
    return creation.AddObjectFile(file.guid, dpView, view.GetObjectID(), file.document, viewFolder / "datapointviews",
                                  viewIndent);
}

} // namespace Lurn::Ebo
