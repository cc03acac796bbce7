// What every file that the creator makes shares: the kinds it supports and
// the dispatch to them, the GUID, the root element and default elements of
// a new file, and the path of an object's file.

#include "Save/EboFileCreator.h"

#include "Core/EboProjectSettings.h"
#include "Core/Report.h"
#include "Core/Processor.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

// The typed element when it is a user profile: type exactly "Profile",
// subtype exactly "User".
const AmoTypedElement* IsUserProfile(const AmoObject& object)
{
    if (object.GetType() != AmoType::TypedElement)
        return nullptr;
    const auto* element = dynamic_cast<const AmoTypedElement*>(&object);
    return element && element->type == "Profile" && element->subtype == "User" ? element : nullptr;
}

template <class T>
const T* As(const AmoObject& object, std::uint32_t type)
{
    return object.IsTypeOf(type) ? dynamic_cast<const T*>(&object) : nullptr;
}

} // namespace

bool EboFileCreator::IsSupported(const AmoObject& object)
{
    return As<AmoChannelView>(object, AmoType::ChannelView) || As<AmoUser>(object, AmoType::User) ||
           IsUserProfile(object) || As<AmoObjectRef>(object, AmoType::ObjectRef) ||
           As<AmoKnxDP>(object, AmoType::KnxDP);
}

std::pair<bool, bool> EboFileCreator::CreateFilesForObject(const AmoObject& object) const
{
    const Reporter report(__func__);
    report.Log(LogLevel::Info, "Creating files for object \"" + object.GetName() + "\" (" +
                                   std::to_string(object.GetObjectID()) + ").");
    // Without a loaded project there is no place for the files.
    if (dom->projectRoot.empty() || dom->projectId.empty()) {
        report.Log(LogLevel::Error, "No active project: no files for object \"" + object.GetName() + "\".");
        return {false, false};
    }
    // A folder that cannot be made fails the creation; what it made so far
    // is removed again.
    std::pair<bool, bool> result{false, false};
    (void)GuardFilesystem(report, [&] { // the answer is `result`, left false by a filesystem error
        if (const auto* view = As<AmoChannelView>(object, AmoType::ChannelView)) {
            const bool r = CreateChannelView(*view, GetFullProjectPath());
            result = {r, r};
        } else if (const auto* user = As<AmoUser>(object, AmoType::User)) {
            const bool r = CreateUser(*user, GetFullProjectPath());
            result = {r, r};
        } else if (const auto* profile = IsUserProfile(object)) {
            const bool r = CreateProfile(*profile);
            result = {r, r};
        } else if (const auto* reference = As<AmoObjectRef>(object, AmoType::ObjectRef)) {
            result = {CreateObjectRef(*reference), false};
        } else if (const auto* dataPoint = As<AmoKnxDP>(object, AmoType::KnxDP)) {
            const bool r = CreateKnxDP(*dataPoint);
            result = {r, r};
        }
        return result.first;
    });
    // New files change the project, whether or not the platform saves the
    // project file after them (it does not for an object reference).
    if (result.first)
        RenewCommissioningGuid();
    return result;
}

std::string EboFileCreator::GenerateGuid()
{
    return EboProjectSettings::NewGuid();
}

EboFileCreator::NewFile EboFileCreator::CreateEmptyFile(const char* rootTag) const
{
    NewFile file{GenerateGuid(), {}};
    file.document.append_child(rootTag).append_attribute("xmlns:conf") = ProjectNamespace();
    return file;
}

bool EboFileCreator::AddDefaultElements(pugi::xml_node node, const std::string& entityId, const std::string& entityName,
                                        const std::string& logicalName)
{
    const std::string now = GetEboCurrentDateTime(false);
    Append(node, {{Processor::tagEntityId, entityId},
                  {Processor::tagEntityName, entityName},
                  {Processor::tagLogicalName, logicalName},
                  {Processor::tagCreated, now},
                  {Processor::tagLastModified, now},
                  {Processor::tagAuthor, "device"}});
    return true;
}

void EboFileCreator::Append(pugi::xml_node parent, std::initializer_list<std::pair<const char*, std::string>> elements)
{
    for (const auto& [tag, text] : elements)
        AppendText(parent, tag, text);
}

pugi::xml_node EboFileCreator::AppendText(pugi::xml_node parent, const char* tag, const std::string& text)
{
    auto element = parent.append_child(tag);
    if (!text.empty())
        element.text() = text.c_str();
    return element;
}

fs::path EboFileCreator::GetObjectPath(const AmoObject& object) const
{
    return GetObjectFile(object);
}

std::uint32_t EboFileCreator::ContainerId(std::uint32_t type) const
{
    const auto root = dom->dom ? dom->dom->GetRoot_ptr() : nullptr;
    if (!root)
        return 0;
    switch (type) {
    case AmoType::ChannelViews:
        return root->GetChannelViews_ptr() ? root->GetChannelViews_ptr()->GetObjectID() : 0;
    case AmoType::Users:
        return root->GetUsers_ptr() ? root->GetUsers_ptr()->GetObjectID() : 0;
    case AmoType::ObjectRefs:
        return root->GetObjectRefs_ptr() ? root->GetObjectRefs_ptr()->GetObjectID() : 0;
    default:
        return 0;
    }
}

} // namespace Lurn::Ebo
