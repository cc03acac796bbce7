// Fuzz entry: one project file's way through the loader and through the
// rewrite pass.
//
// The input stands for one file of the shipped sample project: it replaces
// the sample file with the same content or entity id, else one with the
// same document element, else any one (chosen by a hash of the input, so
// that a run is repeatable), and the whole project is loaded by a fresh
// configuration object. Then the input goes through the rewrite engine with
// a small table that edits, removes, orders and adds elements. Whatever the
// input, neither may crash or raise.

#include "DirectorySnapshot.h"
#include "SampleProject.h"
#include "TestFiles.h"

#include "AmoLog.h"
#include "DevicePath.h"
#include "Journal.h"
#include "MountControl.h"
#include "NumberScan.h"
#include "XmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A file of the sample that an input may stand for.
struct Slot {
    fs::path path; // below the configuration directory
    std::string element;
    std::string entityId;
    std::string content;
};

// The document element's name and entity id; empty when the text does not parse.
std::pair<std::string, std::string> Identity(std::string_view text)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
        return {};
    const auto root = document.document_element();
    return {root.name(), root.child_value("conf:EntityId")};
}

// A device root and a base directory holding the sample, made once per run
// and removed at its end.
class Workspace {
public:
    Workspace()
        : dir(fs::temp_directory_path() / fs::unique_path("ebo-fuzz-%%%%%%%%")), base(dir / "base"),
          active(base / "0")
    {
        fs::create_directories(dir / "root");
        StandIn::SetDeviceRoot(dir / "root");
        TestSupport::InstallSample(base);
        for (const auto& [path, content] : TestSupport::TakeSnapshot(active).contents) {
            const auto extension = fs::path(path).extension();
            if (extension != ".xml" && extension != ".assoc" && extension != ".vak")
                continue;
            Slot slot{path, {}, {}, content};
            std::tie(slot.element, slot.entityId) = Identity(slot.content);
            slots.push_back(std::move(slot));
        }
        std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.path < b.path; });
    }
    ~Workspace()
    {
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
    }

    const Slot& SlotFor(std::string_view input) const
    {
        const auto [element, entityId] = Identity(input);
        std::vector<const Slot*> candidates;
        for (const auto& slot : slots)
            if (slot.content == input || (!entityId.empty() && slot.entityId == entityId))
                return slot;
        for (const auto& slot : slots)
            if (!element.empty() && slot.element == element)
                candidates.push_back(&slot);
        const std::size_t hash = std::hash<std::string_view>{}(input);
        return candidates.empty() ? slots[hash % slots.size()] : *candidates[hash % candidates.size()];
    }

    // Puts the input in the slot's place, loads the project, and
    // puts the sample back the way it was.
    void Load(const Slot& slot, std::string_view input) const
    {
        StandIn::Journal::Instance().Clear();
        StandIn::LogSink::Instance().Clear();
        StandIn::LogSink::Instance().SetEcho(false);
        StandIn::MountControl::Instance() = {};
        Lurn::DeviceConfig::GetInstance().ResetForTest();
        TestSupport::WriteFile(active / slot.path, input);
        const bool loaded = TestSupport::SampleDevice(base).Load();
        TestSupport::WriteFile(active / slot.path, slot.content);
        // The sample's own file in its own place must load: otherwise the
        // workspace is broken and every input would end before the walk.
        if (!loaded && input == slot.content) {
            std::fprintf(stderr, "The unchanged sample did not load (slot %s).\n", slot.path.c_str());
            std::abort();
        }
        // A load that activated nothing else leaves only the sample behind.
        for (fs::directory_iterator it(base), end; it != end; ++it)
            if (it->path() != active)
                fs::remove_all(it->path());
    }

private:
    const fs::path dir;
    const fs::path base;
    const fs::path active;
    std::vector<Slot> slots;
};

// The rewrite table: the document element keeps a count (its attribute "n",
// at most 4) of "conf:Item" children to be made; its "conf:EntityId" is
// rewritten, a child with an attribute "drop" is removed, every other child
// gets an attribute; the entity id and name come first, one "conf:Enabled"
// always exists.
using Lurn::ArgumentStack;
using Lurn::XmlWriter;
using Tag = XmlWriter::WritableTag;

void PushCount(XmlWriter&, ArgumentStack& stack, Tag& tag)
{
    stack.Push<unsigned int>() = std::min(Lurn::ScanNumber<unsigned int>(tag.attrs["n"]).value_or(0), 4u);
}
void PopCount(XmlWriter&, ArgumentStack& stack, Tag&) { stack.Pop(); }
void RenameId(XmlWriter&, ArgumentStack&, Tag& tag) { tag.text = "{" + tag.text + "}"; }
void DropOrMark(XmlWriter&, ArgumentStack&, Tag& tag)
{
    const bool drop = std::any_of(tag.attrs.begin(), tag.attrs.end(), [](const auto& a) { return a.first == "drop"; });
    if (drop)
        tag.Remove();
    else
        tag.attrs["seen"] = tag.parent->name;
}
void FillItem(XmlWriter&, ArgumentStack& stack, Tag& tag)
{
    stack.Require(1);
    if (tag.text.empty())
        tag.text = std::to_string(stack.Get<unsigned int>(1));
}

class TinyWriter : public XmlWriter {
public:
    explicit TinyWriter(std::ostream& out) : XmlWriter(out) {}

    RewriteTables GetTables() const override
    {
        using Count = AtStack<unsigned int>;
        static const Transitions transitions = {
            {{1, ""}, {2, PushCount, PopCount}},
            {{2, "conf:EntityId"}, {3, RenameId, nullptr}},
            {{2, "conf:Item"}, {3, FillItem, nullptr}},
            {{2, ""}, {4, DropOrMark, nullptr}},
            {{4, ""}, {4, DropOrMark, nullptr}},
        };
        static const ChildOrder order = {{2, {{"conf:EntityId", 0}, {"conf:LogicalName", 1}}}};
        static const ChildCounts counts = {
            {2, {{"conf:Enabled", Count::Const(1)}, {"conf:Item", Count::Bind<unsigned int>(1)}}}};
        return {&transitions, &order, &counts};
    }
    void Invoke(Handler handler, ArgumentStack& stack, WritableTag& tag) override { handler(*this, stack, tag); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Workspace workspace;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    workspace.Load(workspace.SlotFor(input), input);

    std::istringstream in{std::string(input)};
    std::ostringstream out;
    TinyWriter writer(out);
    (void)writer.Rewrite(in); // any answer will do; a crash is the fault
    return 0;
}
