#pragma once
// The opening that the readers of object files share: the file is loaded,
// its root element taken, the entity id and the logical name required, each
// problem reported with the reader's own text, names that are not valid
// UTF-8 refused; and the recording of the object it made under the entity
// id and below its parent.

#include "Loader/WalkSupport.h"
#include "Core/XmlValues.h"

#include "Utf8.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lurn::Walk {

// A problem of the opening: the reader's text and the severity it enters
// the messages with (the record is at level 3 either way). A text that names
// the file is put together only when the problem is reported, so that a
// file without problems costs no texts.
class Problem {
public:
    Problem(std::string text, SyslogSeverity severity = SyslogSeverity::Error)
        : severity(severity), owned(std::move(text))
    {
    }
    // The texts of the readers are literals: they are kept as pointers, and
    // an opening costs no copies of them.
    Problem(const char* text) : before(text) {}
    // "<before><file name><after>"; the file must outlive the problem.
    Problem(const char* before, const EboConfigLib::FileIterator& file, const char* after = "")
        : before(before), file(&file), after(after)
    {
    }

    std::string Text() const
    {
        std::string text = before ? std::string(before) : owned;
        if (file) {
            text += FileName(*file);
            text += after;
        }
        return text;
    }

    SyslogSeverity severity = SyslogSeverity::Error;

private:
    // The text, or the part before the file's name: a literal, or else owned.
    std::string owned;
    const char* before = nullptr;
    const EboConfigLib::FileIterator* file = nullptr;
    const char* after = "";
};

// How a required element is read: plainly, or through GetValueFromXml,
// which also logs a missing tag or value.
enum class Read { Plain, Logged };

// A reader's opening: its root element and its texts.
struct Opening {
    using Tags = std::array<const char*, 3>;
    const char* root;
    Problem noRoot;
    // Without a text the entity id (and the logical name) are left to the
    // reader, for RequireIds after its own first steps.
    std::optional<Problem> noEntityId = std::nullopt;
    // Without a text the logical name is left to the reader.
    std::optional<Problem> noLogicalName = std::nullopt;
    Read logicalName = Read::Logged;
    // A root element without children counts as missing.
    bool rootNeedsChildren = false;
    // Further elements that must not be empty, read plainly after the ids;
    // an empty one gets the entity id's text. Places left over are null.
    Tags required = {};
};

// The texts of the readers of devices, components, users, user groups and
// rights: "<file> has an empty configuration!" and the like.
inline Opening ConfigurationOpening(const char* root, const EboConfigLib::FileIterator& file)
{
    return {.root = root,
            .noRoot = Problem("", file, " has an empty configuration!"),
            .noEntityId = Problem("", file, ": EntityID is empty!"),
            .noLogicalName = Problem("", file, ": LogicalName is empty!")};
}

// The texts of the readers that give one text for any required element
// that is empty: the entity id, the logical name (read plainly) and the
// listed ones. Each text is followed by the file's name.
inline Opening OneTextOpening(const char* root, const char* noRoot, const char* incomplete,
                              const EboConfigLib::FileIterator& file, Opening::Tags required)
{
    return {.root = root,
            .noRoot = Problem(noRoot, file),
            .noEntityId = Problem(incomplete, file),
            .noLogicalName = Problem(incomplete, file),
            .logicalName = Read::Plain,
            .required = required};
}

// An object file after its opening.
struct ObjectFile {
    pugi::xml_document document;
    pugi::xml_node root;
    std::string entityId;
    std::string logicalName;
};

// The text of the root's element, or nothing after the problem when it is empty.
inline std::optional<std::string> Require(pugi::xml_node root, const char* tag, const Problem& empty,
                                          const Reporter& report, Read how = Read::Plain)
{
    std::string value =
        how == Read::Logged ? GetValueFromXml(root, tag, false) : std::string(root.child_value(tag));
    if (value.empty()) {
        report.Report(LogLevel::Error, empty.Text(), empty.severity);
        return std::nullopt;
    }
    return value;
}

// Requires the entity id and, given its text, the logical name of the
// opened file; false after the first problem.
[[nodiscard]] inline bool RequireIds(ObjectFile& opened, const Reporter& report, const Problem& noEntityId,
                                     const std::optional<Problem>& noLogicalName, Read logicalName = Read::Logged)
{
    auto entityId = Require(opened.root, Processor::tagEntityId, noEntityId, report);
    if (!entityId)
        return false;
    opened.entityId = std::move(*entityId);
    if (!noLogicalName)
        return true;
    auto name = Require(opened.root, Processor::tagLogicalName, *noLogicalName, report, logicalName);
    if (!name)
        return false;
    opened.logicalName = std::move(*name);
    return true;
}

// Takes the root element of the loaded document and requires the ids the
// opening has texts for; nothing after the first problem.
inline std::optional<ObjectFile> OpenDocument(pugi::xml_document document, const Reporter& report,
                                              const Opening& opening)
{
    std::optional<ObjectFile> opened{ObjectFile{std::move(document), {}, {}, {}}};
    opened->root = opened->document.child(opening.root);
    if (opening.rootNeedsChildren ? !opened->root.first_child() : !opened->root) {
        report.Report(LogLevel::Error, opening.noRoot.Text(), opening.noRoot.severity);
        return std::nullopt;
    }
    if (!opening.noEntityId)
        return opened;
    if (!RequireIds(*opened, report, *opening.noEntityId, opening.noLogicalName, opening.logicalName))
        return std::nullopt;
    for (const char* tag : opening.required)
        if (tag && !Require(opened->root, tag, *opening.noEntityId, report))
            return std::nullopt;
    return opened;
}

// Loads the file ("Failed to load XML file: <name>" when it does not read)
// and opens the document.
inline std::optional<ObjectFile> Open(EboConfigLib& config, const EboConfigLib::FileIterator& file,
                                      const Reporter& report, const Opening& opening)
{
    auto document = LoadFile(config, file, report);
    if (!document)
        return std::nullopt;
    // An object's names reach the user store and every JSON answer, so they
    // must be valid UTF-8.
    for (const char* tag : {Processor::tagLogicalName, Processor::tagEntityName})
        if (!IsValidUtf8(document->document_element().child_value(tag))) {
            report.Error(FileName(file) + ": " + (tag + std::string_view("conf:").size()) + " is not valid UTF-8.");
            return std::nullopt;
        }
    return OpenDocument(std::move(*document), report, opening);
}

// Records the object under its entity id and as a child of its parent.
// False after the report when another object file of the load gave the
// entity id to another object: the id map would keep the first object and
// bind this file's references to it.
[[nodiscard]] inline bool Record(EboConfigLib& config, const EboConfigLib::FileIterator& file, const Reporter& report,
                                 const std::string& entityId, std::uint32_t object,
                                 std::optional<std::uint32_t> parent = std::nullopt)
{
    if (const auto text = config.GetGuidFiles().Enter(config.GetGuidIdMap(), entityId, object, file.Path())) {
        report.Error(*text);
        return false;
    }
    if (parent)
        static_cast<void>(config.GetParentChildMap().Insert(*parent, object)); // a present child keeps its parent
    return true;
}

} // namespace Lurn::Walk
