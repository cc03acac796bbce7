/*
 * Unpacks the channel definitions from firmware archives into a folder tree ordered by device and
 * version, then answers lookups from the XML files in it. Init empties the tree and refills it
 * archive by archive through one working folder. SetDevice selects a device and version; the next
 * GetDataPointIndex or GetOperations loads its definitions, keeps them in definitionsCache and
 * walks from the channel type through its base types until something matches. The tree has one
 * fixed path, so a second parser's Init removes the files of the first, whose cached definitions
 * stay usable.
 */
#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "ArchivePipe.h"
#include "DevicePath.h"
#include "Log.h"
#include "NumberScan.h"
#include "PathText.h"

#include <boost/filesystem/operations.hpp>
#include <pugixml.hpp>

#include <string_view>
#include <unordered_set>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

constexpr std::string_view DEFINITIONS_ROOT = "/opt/userdata/tmp/channeldefinitions/";

// Trailing slashes are cut because a path ending in '/' iterates with an extra last component.
// IsBelow would compare that component with the device folder's name and refuse the folder. The
// size test keeps a root of just "/" intact.
fs::path DefinitionsRoot()
{
    std::string_view root = DEFINITIONS_ROOT;
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    return DevicePath(root);
}

bool HasNoSeparator(std::string_view text)
{
    // The length 3 is given explicitly because the NUL belongs to the searched set. Without it the
    // view would end before the NUL and look only for the two slashes.
    return text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// One plain path component: not empty, no separator or NUL, not "." or "..".
bool IsPlainComponent(std::string_view text)
{
    return !text.empty() && text != "." && text != ".." && HasNoSeparator(text);
}

// Whether the path lies strictly below the root, compared by components.
bool IsBelow(const fs::path& root, const fs::path& path)
{
    // Works on the text of the paths alone, so neither has to exist. Comparing components keeps
    // "/a/bc" from passing as below "/a/b", which a plain prefix test would allow.
    const fs::path base = root.lexically_normal();
    const fs::path candidate = path.lexically_normal();
    auto b = base.begin();
    auto c = candidate.begin();
    for (; b != base.end(); ++b, ++c)
        if (c == candidate.end() || *b != *c)
            return false;
    // When all root components matched, something must be left over: the root itself is not below
    // the root.
    return c != candidate.end();
}

// The folder of one device model and firmware version below the root, or
// none when the texts would not name exactly such a folder.
std::optional<fs::path> DeviceFolder(const fs::path& root, std::string_view device, std::string_view version)
{
    if (!IsPlainComponent(device) || !IsPlainComponent(version))
        return std::nullopt;
    // Device "X1" and version "2.0" give "<root>/X1/2.0". Unpacking and loading both build the
    // path here, so they agree on the layout.
    fs::path folder = root / std::string(device) / std::string(version);
    if (!IsBelow(root, folder))
        return std::nullopt;
    return folder;
}

// An operation flag: offered unless its text begins with '-'.
std::uint8_t Flag(const pugi::xml_node& node, std::uint8_t bit)
{
    // child_value() gives an empty string, not null, for a missing text, so reading the first
    // character is valid. An empty element therefore counts as offered.
    return node.child_value()[0] == '-' ? 0 : bit;
}

// Where a walk along a channel type's base types ended.
struct ChainEnd {
    enum Kind { Found, UndefinedType, NoMatch, Cycle } kind;
    std::string urn;      // the type that matched, that is undefined, or that was searched last
    std::string repeated; // for a cycle: the type met a second time
};

// Searches the channel type and then its base types until match is true.
// A type met a second time ends the walk, so that a cycle never hangs.
template <class Match>
ChainEnd WalkBaseTypes(const EboChannelDefinitionParser::DeviceDefinitions& definitions, std::string urn,
                       Match match)
{
    std::unordered_set<std::string> searched;
    std::string last;
    for (;;) {
        // The failed insert is what detects a cycle. With A based on B and B based on A, the third
        // round cannot insert A again and returns last = B and repeated = A.
        if (!searched.insert(urn).second)
            return {ChainEnd::Cycle, last, urn};
        const auto channel = definitions.find(urn);
        // This may be the type asked for or a base type named further along the chain; urn tells
        // which one.
        if (channel == definitions.end())
            return {ChainEnd::UndefinedType, urn, {}};
        // The more derived type is asked first, so its match hides one in a base type.
        if (match(channel->second))
            return {ChainEnd::Found, urn, {}};
        if (channel->second.baseTypeUrn.empty())
            return {ChainEnd::NoMatch, urn, {}};
        last = urn;
        urn = channel->second.baseTypeUrn;
    }
}

} // namespace

// Looks for "firmwares" beside the given folder, not inside it: "/p/config" leads to
// "/p/firmwares". Returns null when there is no such directory, so callers must test the result.
std::unique_ptr<EboChannelDefinitionParser> GetEBOChannelDefinitionParser(const fs::path& folder)
{
    const Reporter report(__func__);
    const fs::path firmwares = folder.parent_path() / "firmwares";
    // A project holds no links; one planted here could lead the unpacking
    // to archives outside the configuration directory.
    const auto status = fs::symlink_status(firmwares);
    if (fs::is_symlink(status))
        report.Log(LogLevel::Warning, "Not following symbolic link " + Quoted(firmwares));
    // The status describes the link itself, so a link to a directory fails this test too, after
    // the warning above.
    if (!fs::is_directory(status))
        return nullptr;
    report.Log(LogLevel::Info, "Using channel definitions from firmwares directory inside project.");
    auto parser = std::make_unique<EboChannelDefinitionParser>();
    // A failed unpacking leaves the definitions moved so far usable.
    parser->Init(firmwares.string().c_str());
    return parser;
}

bool EboChannelDefinitionParser::Init(const char* firmwaresFolder)
{
    firmwaresDirectory = firmwaresFolder ? firmwaresFolder : "";
    return UnzipDefinitions();
}

bool EboChannelDefinitionParser::Refresh() { return true; }

const void* EboChannelDefinitionParser::GetChannelDefStructure(const char*) { return nullptr; }

void EboChannelDefinitionParser::GetChannelDef(const char*, std::string&) {}

void EboChannelDefinitionParser::GetDatapointDef(const char*, std::string&) {}

void EboChannelDefinitionParser::GetValueTypeDef(const char*, std::string&) {}

// Empties the folder but keeps it. The folder must exist, since the iterator throws otherwise. For
// an entry that is a symbolic link, remove_all deletes the link and not its target.
void EboChannelDefinitionParser::RemoveDirectoryContents(const fs::path& folder)
{
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        fs::remove_all(it->path());
}

// Stops at the first archive that cannot be unpacked or moved and returns false; definitions moved
// before that stay in place. File system calls without an error_code argument throw instead.
bool EboChannelDefinitionParser::UnzipDefinitions() const
{
    const Reporter report(__func__);
    const fs::path root = DefinitionsRoot();
    fs::create_directories(root);
    // Nothing unpacked by an earlier parser survives.
    RemoveDirectoryContents(root);
    // Created only after the root was emptied, which would have removed it. It lies directly in
    // the root because MoveUnzippedDefinitions takes its parent as the root and renames out of it.
    const fs::path workingFolder = root / "tmp";
    fs::create_directories(workingFolder);
    ArchivePipe extractor(workingFolder.string());

    for (fs::directory_iterator it(firmwaresDirectory), end; it != end; ++it) {
        const fs::path& archive = it->path();
        const auto status = it->symlink_status();
        if (fs::is_symlink(status) && archive.extension() == ".bin")
            report.Log(LogLevel::Warning, "Not following symbolic link " + Quoted(archive));
        // The extension is compared exactly, so "a.BIN" is passed over, as is a directory named
        // "a.bin".
        if (!fs::is_regular_file(status) || archive.extension() != ".bin")
            continue;
        report.Log(LogLevel::Info, "Unzipping firmware definitions from: " + Quoted(archive));
        if (!extractor.Extract(archive, false))
            return false;
        if (!MoveUnzippedDefinitions(workingFolder))
            return false;
        // Keeps the files of one archive from mixing with those of the next. This also disposes of
        // an unpacked "EBO" folder that was not moved because its target existed.
        RemoveDirectoryContents(workingFolder);
    }
    return true;
}

// Reads manufacturer, model and version from the unpacked description, then renames the "EBO"
// folder to the place these texts give. Returns true as well when that place is already taken.
bool EboChannelDefinitionParser::MoveUnzippedDefinitions(const fs::path& workingFolder) const
{
    const Reporter report(__func__);
    const fs::path file = workingFolder / "DevicePlugInDescription.xml";
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed) {
        report.Log(LogLevel::Error, "Failed to parse '" + file.string() + "': " + parsed.description());
        return false;
    }
    // pugixml returns a null node for a missing child and accepts further calls on it, so this one
    // test covers both levels.
    const pugi::xml_node info = document.child("DevicePlugInDescription").child("DeviceInfo");
    if (!info) {
        report.Log(LogLevel::Error, "Failed to find XML node <DeviceInfo> in: " + Quoted(file));
        return false;
    }
    // A missing element yields a null attribute too, so an absent <Manufacturer> ends in the same
    // error as one without 'Value'. Model and version below work alike.
    const pugi::xml_attribute manufacturer = info.child("Manufacturer").attribute("Value");
    if (!manufacturer) {
        report.Log(LogLevel::Error, "XML node <Manufacturer> has no attribute 'Value' in: " + Quoted(file));
        return false;
    }
    const pugi::xml_attribute model = info.child("Model").attribute("Value");
    if (!model) {
        report.Log(LogLevel::Error, "XML node <Model> has no attribute 'Value' in: " + Quoted(file));
        return false;
    }
    const pugi::xml_attribute version = info.child("Firmware").attribute("Version");
    if (!version) {
        report.Log(LogLevel::Error, "XML node <Firmware> has no attribute 'Version' in: " + Quoted(file));
        return false;
    }

    // The texts come from the archive: they must name exactly one device
    // folder and one version folder below the definitions root.
    const fs::path root = workingFolder.parent_path();
    // Joined without a separator: "Ab" and "C1" become "AbC1". SetDevice must be given this joined
    // text as the key for the folder to be found. One part may be empty, but not both, since
    // DeviceFolder refuses an empty name.
    const std::string device = std::string(manufacturer.value()) + model.value();
    const auto target = HasNoSeparator(manufacturer.value()) && HasNoSeparator(model.value())
                            ? DeviceFolder(root, device, version.value())
                            : std::nullopt;
    if (!target) {
        report.Log(LogLevel::Error, "Manufacturer '" + std::string(manufacturer.value()) + "', model '" +
                                        model.value() + "' or version '" + version.value() +
                                        "' is not a plain folder name in: " + Quoted(file));
        return false;
    }

    const fs::path source = workingFolder / "EBO";
    // The first archive for a device and version wins; a later one is left for the caller to clear
    // away. symlink_status makes even a dangling link count as existing.
    if (fs::exists(fs::symlink_status(*target))) {
        report.Log(LogLevel::Info, "Definitions for the device already exist: " + Quoted(*target));
        return true;
    }
    report.Log(LogLevel::Info, "Moving unzipped definitions to: " + Quoted(*target));
    // rename needs the device folder to exist, while the version folder itself comes into being
    // through the rename.
    fs::create_directories(target->parent_path());
    fs::rename(source, *target);
    return true;
}

// Only stores the two texts. They are checked and the definitions loaded at the next lookup, and
// definitions cached for other devices remain.
void EboChannelDefinitionParser::SetDevice(std::string key, std::string version)
{
    deviceKey = std::move(key);
    firmwareVersion = std::move(version);
}

const EboChannelDefinitionParser::DeviceDefinitions* EboChannelDefinitionParser::GetDeviceDefinitions()
{
    // The '/' keeps the key unambiguous, because ParseDefinitions stores only parts that contain
    // no separator. Failed loads are not cached, so the next lookup tries the folder again.
    const auto cached = definitionsCache.find(deviceKey + "/" + firmwareVersion);
    if (cached != definitionsCache.end())
        return &cached->second;
    return ParseDefinitions(deviceKey, firmwareVersion);
}

// Returns a pointer into definitionsCache, which keeps ownership, or null when the names are
// refused or the folder is missing.
const EboChannelDefinitionParser::DeviceDefinitions*
EboChannelDefinitionParser::ParseDefinitions(const std::string& key, const std::string& version)
{
    const Reporter report(__func__);
    const fs::path root = DefinitionsRoot();
    // The device type and version come from the project: they must name one
    // folder below the root, never a path elsewhere.
    const auto folder = DeviceFolder(root, key, version);
    if (!folder) {
        report.Log(LogLevel::Error,
                   "Device type '" + key + "' or firmware version '" + version + "' is not a plain folder name.");
        return nullptr;
    }
    if (!fs::is_directory(*folder)) {
        report.Log(LogLevel::Error, "Failed to load definitions from: " + Quoted(*folder));
        return nullptr;
    }

    // Filled locally and stored only at the end, so an exception halfway leaves no partial entry
    // in the cache.
    DeviceDefinitions definitions;
    for (fs::directory_iterator it(*folder), end; it != end; ++it) {
        const fs::path& file = it->path();
        if (!fs::is_regular_file(it->status()) || file.extension() != ".xml")
            continue;
        pugi::xml_document document;
        // A file that does not parse, or has no <channels> below, is skipped without a log entry,
        // and the other files still count.
        if (!document.load_file(file.c_str()))
            continue;
        const pugi::xml_node channels = document.child("definitions").child("channels");
        if (!channels)
            continue;
        for (const pugi::xml_node channel : channels.children("channel")) {
            ChannelDefinition definition;
            definition.baseTypeUrn = channel.child_value("baseTypeUrn");
            for (const pugi::xml_node dataPoint : channel.children("dataPoint")) {
                DataPointDefinition point;
                // Without the element the name stays unset, so even a search for an empty name
                // does not match this point. An empty element, by contrast, gives an empty name.
                if (const pugi::xml_node name = dataPoint.child("dataPointName"))
                    point.name = name.child_value();
                const pugi::xml_node read = dataPoint.child("read");
                const pugi::xml_node write = dataPoint.child("write");
                const pugi::xml_node event = dataPoint.child("event");
                // The operations stay unset unless all three elements are present, which lets
                // GetOperations go on to a base type. Read and event offered with write "-" give 1
                // | 0 | 4 = 5. Three times "-" gives 0, which is a set value and not a missing
                // one.
                if (read && write && event)
                    point.operations = static_cast<std::uint8_t>(Flag(read, 1) | Flag(write, 2) | Flag(event, 4));
                const char* indexText = dataPoint.child_value("index");
                const auto index = ScanNumber<std::uint16_t>(indexText);
                // Only this data point is dropped; the channel keeps its others.
                if (!index) {
                    report.Log(LogLevel::Error, std::string("invalid index value: ") + indexText);
                    continue;
                }
                definition.dataPoints.emplace(*index, std::move(point));
            }
            definitions.emplace(channel.child_value("urn"), std::move(definition));
        }
    }
    // An empty result is stored too. Later lookups then report an unknown channel rather than an
    // unknown device and do not read the folder again.
    const auto stored = definitionsCache.insert_or_assign(key + "/" + version, std::move(definitions));
    return &stored.first->second;
}

// Finds the index of a data point by its exact name, searching the type and then its base types.
// Null arguments are treated as empty strings.
int EboChannelDefinitionParser::GetDataPointIndex(const char* typeUrn, const char* dataPointName)
{
    const Reporter report(__func__);
    const std::string urn = typeUrn ? typeUrn : "";
    const std::string name = dataPointName ? dataPointName : "";
    const DeviceDefinitions* definitions = GetDeviceDefinitions();
    if (!definitions) {
        report.Log(LogLevel::Error, "Channel definitions for device '" + deviceKey + "' with version '" +
                                        firmwareVersion + "' not found.");
        return DEVICE_NOT_FOUND;
    }
    std::uint16_t found = 0;
    const ChainEnd end = WalkBaseTypes(*definitions, urn, [&](const ChannelDefinition& channel) {
        for (const auto& [index, point] : channel.dataPoints)
            if (point.name && *point.name == name) {
                // Set through the capture just before the walk ends with Found, the only case that
                // reads it. The initial 0 is therefore never returned in place of a real index.
                found = index;
                return true;
            }
        return false;
    });
    switch (end.kind) {
    case ChainEnd::Found:
        return found;
    case ChainEnd::UndefinedType:
        report.Log(LogLevel::Error, "Channel with type URN '" + end.urn + "' not found.");
        return CHANNEL_NOT_FOUND;
    case ChainEnd::Cycle:
        // A cycle gets this extra message, then shares the message and return code of a plain
        // miss.
        report.Log(LogLevel::Error, "Base types of channel type '" + urn + "' form a cycle at '" + end.repeated + "'.");
        break;
    case ChainEnd::NoMatch:
        break;
    }
    // end.urn is the last type searched, not the one asked for: if A is based on B and neither has
    // the point, the message names B.
    report.Log(LogLevel::Error, "Data point '" + name + "' not found in channel type '" + end.urn + "'.");
    return DATA_POINT_NOT_FOUND;
}

// The result combines 1 for read, 2 for write and 4 for event. The error codes share the same
// 8-bit type, so callers must compare with the OPERATIONS_ constants before testing single bits.
std::uint8_t EboChannelDefinitionParser::GetOperations(const std::string& typeUrn, std::uint16_t index)
{
    const Reporter report(__func__);
    const DeviceDefinitions* definitions = GetDeviceDefinitions();
    if (!definitions) {
        report.Log(LogLevel::Error, "Channel definitions for device '" + deviceKey + "' with version '" +
                                        firmwareVersion + "' not found.");
        return OPERATIONS_DEVICE_NOT_FOUND;
    }
    std::uint8_t found = 0;
    const ChainEnd end = WalkBaseTypes(*definitions, typeUrn, [&](const ChannelDefinition& channel) {
        const auto point = channel.dataPoints.find(index);
        // A point without operations counts as no match, so a base type can supply them for the
        // same index. If point 7 lacks them here and the base type has 5, the result is 5.
        if (point == channel.dataPoints.end() || !point->second.operations)
            return false;
        found = *point->second.operations;
        return true;
    });
    switch (end.kind) {
    case ChainEnd::Found:
        return found;
    case ChainEnd::UndefinedType:
        report.Log(LogLevel::Error, "Channel with type URN '" + end.urn + "' not found.");
        return OPERATIONS_CHANNEL_NOT_FOUND;
    // As in GetDataPointIndex, a cycle is logged separately and then ends like a miss.
    case ChainEnd::Cycle:
        report.Log(LogLevel::Error,
                   "Base types of channel type '" + typeUrn + "' form a cycle at '" + end.repeated + "'.");
        break;
    case ChainEnd::NoMatch:
        break;
    }
    report.Log(LogLevel::Error, "Data point at index " + std::to_string(index) +
                                    " not found or has no operations set in channel type '" + end.urn + "'.");
    return OPERATIONS_NOT_FOUND;
}

} // namespace Lurn
