#pragma once
// Creates the project files of an object that the device made and that has
// no file in the project yet: channel views with their data point views,
// users, user profiles, object references and KNX data points. Each gets a
// new GUID, a file in the configuration namespace and its entries in the
// two id maps.
//
// A creation is whole or nothing: every write is checked, and when one
// fails the files, folders and map entries of that creation are removed
// again, so that a later save can try anew.

#include "Save/DomWorker.h"

#include <boost/filesystem/path.hpp>
#include <pugixml.hpp>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class AmoObject;
class AmoChannelView;
class AmoDPView;
class AmoUser;
class AmoTypedElement;
class AmoObjectRef;
class AmoKnxDP;

namespace Lurn::Ebo {

class Creation;

// One parameter of a function definition: its key and its other attributes
// in document order.
struct FunctionParameter {
    std::string key;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class EboFileCreator : public DomWorker {
public:
    using DomWorker::DomWorker;

    // A new file: its GUID and a document holding only the root element.
    struct NewFile {
        std::string guid;
        pugi::xml_document document;
    };

    // Channel views, users, user profiles, object references and KNX data points.
    [[nodiscard]] static bool IsSupported(const AmoObject& object);
    // (files created, the project's own file to be saved); (false, false)
    // when nothing was created.
    std::pair<bool, bool> CreateFilesForObject(const AmoObject& object) const;

    // A new GUID and a root element of that name whose xmlns:conf is the
    // project's namespace URI.
    NewFile CreateEmptyFile(const char* rootTag) const;
    // Appends EntityId, EntityName, LogicalName, Created, LastModified and Author.
    static bool AddDefaultElements(pugi::xml_node node, const std::string& entityId, const std::string& entityName,
                                   const std::string& logicalName);
    // Appends an element with the text; without text it is an empty element.
    static pugi::xml_node AppendText(pugi::xml_node parent, const char* tag, const std::string& text);
    // Appends the elements in order, each with its text.
    static void Append(pugi::xml_node parent, std::initializer_list<std::pair<const char*, std::string>> elements);
    // The object's file (".xml") in the configuration directory; empty when
    // the object has no path.
    boost::filesystem::path GetObjectPath(const AmoObject& object) const;
    // A random version-4 UUID in lower-case text.
    static std::string GenerateGuid();

    // The function definitions folder, below the device root.
    static boost::filesystem::path DefinitionsFolder();
    // The parameters of the view's function for its channel type, from the
    // first definition of the view's URN; empty when there is none.
    static std::vector<FunctionParameter> GetFunctionParameters(const AmoChannelView& view);
    static bool AddFunctionParameters(pugi::xml_node node, const AmoChannelView& view);
    static bool AddOtherParameters(pugi::xml_node node, const AmoChannelView& view);

private:
    [[nodiscard]] bool CreateChannelView(const AmoChannelView& view, const boost::filesystem::path& projectPath) const;
    [[nodiscard]] bool CreateDataPointView(Creation& creation, const AmoDPView& dpView, const AmoChannelView& view,
                                           const boost::filesystem::path& viewFolder) const;
    [[nodiscard]] bool CreateUser(const AmoUser& user, const boost::filesystem::path& projectPath) const;
    [[nodiscard]] bool CreateProfile(const AmoTypedElement& profile) const;
    [[nodiscard]] bool CreateObjectRef(const AmoObjectRef& reference) const;
    [[nodiscard]] bool CreateKnxDP(const AmoKnxDP& dataPoint) const;

    // Registers the object, whose path its GUID and parent give, and writes
    // the file there; false when there is no path or no file.
    [[nodiscard]] bool WriteAtObjectPath(Creation& creation, const NewFile& file, const AmoObject& object,
                                         std::uint32_t parentId) const;
    // The id of a container of the object model's root; 0 without a model.
    std::uint32_t ContainerId(std::uint32_t type) const;
};

} // namespace Lurn::Ebo
