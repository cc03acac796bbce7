#include "XmlWriter.h"

#include "EscapeXml.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <pugixml.hpp>

namespace Lurn {

// ---- Tags -----------------------------------------------------------------

std::string& XmlWriter::Tag::AttrVector::operator[](std::string_view name)
{
    for (auto& attr : *this)
        if (attr.first == name)
            return attr.second;
    emplace_back(std::string(name), std::string());
    return back().second;
}

namespace {

// Indentation stops growing at this depth, so that the output of a deeply
// nested document stays linear in its size; the document is the same.
constexpr unsigned maxIndent = 32;

// Room for a typical project file, taken once per document.
constexpr std::size_t initialBuffer = 4096;

void NewLine(std::string& out, unsigned depth)
{
    out += '\n';
    out.append(std::min(depth, maxIndent), '\t');
}

// The text without the XML whitespace at its ends.
std::string_view TrimmedText(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

void XmlWriter::Flush()
{
    output->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    buffer.clear();
}

void XmlWriter::FlushOutsidePass()
{
    if (!inPass)
        Flush();
}

XmlWriter::WritableTag::WritableTag(Tag content, WritableTag* parentTag, XmlWriter* owner, unsigned level)
    : Tag(std::move(content)), parent(parentTag ? parentTag : this), writer(owner), depth(level)
{
}

XmlWriter::WritableTag::~WritableTag()
{
    if (deleted)
        return;
    try {
        const bool wasBegun = begun;
        BeginWrite(true);
        EndWrite(wasBegun);
    } catch (...) {
        // Stream errors stay in the stream's state; the owner tests it.
    }
}

void XmlWriter::WritableTag::Remove()
{
    if (begun || complete)
        throw std::logic_error("Deleting tag <" + name + "> which is already being written");
    deleted = true;
}

void XmlWriter::WritableTag::BeginWrite(bool selfClose)
{
    WriteStart(selfClose);
    writer->FlushOutsidePass();
}

void XmlWriter::WritableTag::WriteStart(bool selfClose)
{
    if (begun || complete)
        return;
    if (deleted)
        throw std::logic_error("BUG: trying to write tag <" + name + "> which is deleted");
    if (parent != this)
        parent->CloseStartTag();
    std::string& out = writer->buffer;
    begun = true;
    if (depth > 0)
        NewLine(out, depth);
    out += '<';
    nameAt = out.size();
    out += name;
    if (name == "!--") {
        out += ' ';
        out += text;
        out += "-->";
        begun = false;
        complete = true;
        return;
    }
    for (const auto& [attrName, attrValue] : attrs) {
        out += ' ';
        out += attrName;
        out += "=\"";
        AppendEscapedXml(out, attrValue);
        out += '"';
    }
    // During a pass the buffer keeps the start tag until the pass ends, and
    // the end tag repeats the name from there; outside one it goes to the
    // stream at once, and the name is kept.
    nameSize = name.size();
    nameKept = !writer->inPass;
    if (nameKept)
        writtenName = name;
    if (!selfClose) {
        // Children follow: whitespace at the ends of the text is the layout
        // beside them, which the next read would add to the text again. The
        // start tag is closed when the first child is written, so that an
        // element whose children were all removed comes out as one without
        // children, as the next save writes it.
        heldText.clear();
        AppendEscapedXml(heldText, TrimmedText(text));
        startOpen = true;
        return;
    }
    if (text.empty()) {
        out += "/>";
        begun = false;
        complete = true;
        return;
    }
    out += '>';
    AppendEscapedXml(out, text);
}

void XmlWriter::WritableTag::CloseStartTag()
{
    if (!startOpen)
        return;
    std::string& out = writer->buffer;
    out += '>';
    out += heldText;
    heldText.clear();
    startOpen = false;
}

void XmlWriter::WritableTag::AppendEndTag(std::string& out) const
{
    out += "</";
    if (nameKept)
        out += writtenName;
    else
        out.append(out, nameAt, nameSize);
    out += '>';
}

void XmlWriter::WritableTag::EndWrite(bool onOwnLine)
{
    if (!begun)
        return;
    std::string& out = writer->buffer;
    if (startOpen) {
        startOpen = false;
        if (heldText.empty()) {
            out += "/>";
        } else {
            out += '>';
            out += heldText;
            AppendEndTag(out);
        }
    } else {
        if (onOwnLine)
            NewLine(out, depth);
        AppendEndTag(out);
    }
    begun = false;
    complete = true;
    writer->FlushOutsidePass();
}

// ---- The pass -------------------------------------------------------------

namespace {

using CountSource = XmlWriter::AtStack<unsigned int>;

// In-memory copy of one input element.
struct XmlTree {
    // Shared by all children of one counted name under one parent.
    struct Generator {
        std::shared_ptr<const CountSource> source;
        unsigned index = 0; // children of the name taken so far
        unsigned count = 0;
        bool evaluated = false;
    };

    XmlTree() = default;
    XmlTree(const XmlTree&) = default;
    XmlTree(XmlTree&&) = default;
    XmlTree& operator=(const XmlTree&) = default;
    XmlTree& operator=(XmlTree&&) = default;

    // Frees the subtree without recursion, however deep the input nests.
    ~XmlTree()
    {
        std::vector<XmlTree> pending = std::move(children);
        while (!pending.empty()) {
            std::vector<XmlTree> grandChildren = std::move(pending.back().children);
            pending.pop_back();
            for (auto& child : grandChildren)
                pending.push_back(std::move(child));
        }
    }

    XmlWriter::Tag tag;
    bool generated = false;
    std::optional<unsigned> position;
    std::shared_ptr<Generator> generator;
    // In reverse processing order: the child to take next is the last one.
    std::vector<XmlTree> children;
};

// Copies an element with its element children; only the first text part is
// kept. Iterative, so that deep input cannot exhaust the call stack.
XmlTree CopyTree(pugi::xml_node root)
{
    XmlTree result;
    if (!root) {
        result.tag.name = "_BUG_";
        return result;
    }
    std::vector<std::pair<pugi::xml_node, XmlTree*>> work{{root, &result}};
    while (!work.empty()) {
        const auto [node, tree] = work.back();
        work.pop_back();
        tree->tag.name = node.name();
        for (const pugi::xml_attribute attr : node.attributes())
            tree->tag.attrs.emplace_back(attr.name(), attr.value());
        bool haveText = false;
        std::size_t elements = 0;
        for (const pugi::xml_node child : node.children()) {
            const auto type = child.type();
            if ((type == pugi::node_pcdata || type == pugi::node_cdata) && !haveText) {
                tree->tag.text = child.value();
                haveText = true;
            } else if (type == pugi::node_element) {
                ++elements;
            }
        }
        tree->children.resize(elements);
        // The first child in the document becomes the last entry.
        std::size_t slot = elements;
        for (const pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                work.emplace_back(child, &tree->children[--slot]);
    }
    return result;
}

const XmlWriter::To* FindRow(const XmlWriter::Transitions* transitions, std::uint32_t state, const std::string& name)
{
    if (!transitions)
        return nullptr;
    auto row = transitions->find(XmlWriter::FromView{state, name});
    if (row == transitions->end())
        row = transitions->find(XmlWriter::FromView{state, {}});
    return row == transitions->end() ? nullptr : &row->second;
}

template <class Map>
const typename Map::mapped_type* FindEntry(const Map* map, std::uint32_t state)
{
    if (!map)
        return nullptr;
    const auto entry = map->find(state);
    return entry == map->end() ? nullptr : &entry->second;
}

// Adds the created children of counted names and puts the children into the
// order the tables prescribe, for an element in the given state. The order
// is found on indexes; each child then moves once, into its place.
void PrepareChildren(std::vector<XmlTree>& children, std::uint32_t state, const XmlWriter::RewriteTables& tables)
{
    const auto* counts = FindEntry(tables.childCounts, state);
    const auto* order = FindEntry(tables.childOrder, state);
    if (!counts && !order)
        return;
    // The children read are held in reverse processing order; the created
    // ones are added behind them, in the table's order, and come after them.
    const std::size_t read = children.size();
    if (counts) {
        // One generator per counted name, in the table's order; a table
        // counts few names, so a child finds its own by a linear scan.
        std::vector<std::pair<const std::string*, std::shared_ptr<XmlTree::Generator>>> generators;
        generators.reserve(counts->size());
        for (const auto& [name, source] : *counts) {
            auto generator = std::make_shared<XmlTree::Generator>();
            generator->source = source;
            generators.emplace_back(&name, std::move(generator));
        }
        for (auto& child : children) {
            for (const auto& [name, generator] : generators) {
                if (*name == child.tag.name) {
                    child.generator = generator;
                    break;
                }
            }
        }
        children.reserve(read + generators.size());
        for (const auto& [name, generator] : generators) {
            XmlTree created;
            created.tag.name = *name;
            created.generated = true;
            created.generator = generator;
            children.push_back(std::move(created));
        }
    }
    // The child at each place of the processing order.
    const auto at = [read](std::size_t place) { return place < read ? read - 1 - place : place; };
    std::vector<std::uint32_t> places(children.size());
    for (std::size_t place = 0; place < places.size(); ++place)
        places[place] = static_cast<std::uint32_t>(at(place));
    if (order) {
        for (auto& child : children) {
            const auto position = order->find(child.tag.name);
            if (position != order->end())
                child.position = position->second;
        }
        const auto before = [&children](std::uint32_t x, std::uint32_t y) {
            const XmlTree& a = children[x];
            const XmlTree& b = children[y];
            if (!a.position)
                return b.position.has_value();
            return b.position && *a.position < *b.position;
        };
        // A file that an earlier save wrote is in order already but for the
        // created children at the end: a short list is sorted by insertion,
        // which moves only those; a long one the general way.
        constexpr std::size_t shortList = 32;
        if (places.size() <= shortList) {
            for (auto next = places.begin(); next != places.end(); ++next)
                if (next != places.begin() && before(*next, *std::prev(next)))
                    std::rotate(std::upper_bound(places.begin(), next, *next, before), next, std::next(next));
        } else if (!std::is_sorted(places.begin(), places.end(), before)) {
            std::stable_sort(places.begin(), places.end(), before);
        }
    }
    // Held in reverse processing order again; nothing moves when every
    // child is in its place already.
    bool inPlace = true;
    for (std::size_t place = 0; place < places.size() && inPlace; ++place)
        inPlace = places[place] == places.size() - 1 - place;
    if (inPlace)
        return;
    std::vector<XmlTree> ordered;
    ordered.reserve(children.size());
    for (auto place = places.rbegin(); place != places.rend(); ++place)
        ordered.push_back(std::move(children[*place]));
    children.swap(ordered);
}

// One open element of the pass.
struct RewriteFrame {
    RewriteFrame(XmlWriter::Tag content, XmlWriter::WritableTag* parent, XmlWriter* writer, unsigned depth,
                 std::vector<XmlTree> remaining, std::uint32_t elementState, XmlWriter::Handler leaveHandler)
        : tag(std::move(content), parent, writer, depth), children(std::move(remaining)), state(elementState),
          leave(leaveHandler)
    {
    }

    XmlWriter::WritableTag tag;
    std::vector<XmlTree> children;
    std::uint32_t state;
    XmlWriter::Handler leave;
};

} // namespace

bool XmlWriter::Rewrite(std::istream& input)
{
    pugi::xml_document parsed;
    if (!parsed.load(input))
        return false;
    RewriteElement(parsed.document_element());
    return true;
}

bool XmlWriter::Rewrite(std::string& text)
{
    pugi::xml_document parsed;
    if (!parsed.load_buffer_inplace(text.data(), text.size()))
        return false;
    RewriteElement(parsed.document_element());
    return true;
}

void XmlWriter::RewriteElement(const pugi::xml_node& root)
{
    XmlTree document = CopyTree(root);

    // The document is built in memory and goes to the stream in one write.
    buffer.reserve(initialBuffer);
    buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    inPass = true;

    ArgumentStack stack;
    // Each tag points to its parent's tag in the frame below: the entries of
    // a deque stay in place while frames are added and removed at its back.
    std::deque<RewriteFrame> frames;
    const RewriteTables tables = GetTables();

    try {
        const To* row = FindRow(tables.transitions, 1, document.tag.name);
        const std::uint32_t rootState = row ? row->next : 0;
        PrepareChildren(document.children, rootState, tables);
        frames.emplace_back(std::move(document.tag), nullptr, this, 0, std::move(document.children), rootState,
                            row ? row->leave : nullptr);
        if (row && row->enter)
            Invoke(row->enter, stack, frames.back().tag);

        while (!frames.empty()) {
            RewriteFrame& frame = frames.back();
            if (frame.children.empty()) {
                if (frame.leave)
                    Invoke(frame.leave, stack, frame.tag);
                frames.pop_back(); // writes the element unless it was removed
                continue;
            }

            XmlTree child = std::move(frame.children.back());
            frame.children.pop_back();

            if (child.generated) {
                XmlTree::Generator& generator = *child.generator;
                if (!generator.evaluated) {
                    generator.count = *generator.source->Get(stack);
                    generator.evaluated = true;
                }
                if (generator.count <= generator.index)
                    continue;
                if (generator.count - generator.index >= 2)
                    frame.children.push_back(child); // the next one, taken right after this subtree
            }
            if (child.generator)
                ++child.generator->index;
            if (child.generated && child.tag.name.empty())
                continue;
            if (frame.tag.deleted)
                continue;

            const To* childRow = FindRow(tables.transitions, frame.state, child.tag.name);
            const std::uint32_t childState = childRow ? childRow->next : 0;
            PrepareChildren(child.children, childState, tables);
            frames.emplace_back(std::move(child.tag), &frame.tag, this, frame.tag.depth + 1, std::move(child.children),
                                childState, childRow ? childRow->leave : nullptr);
            frame.tag.BeginWrite(false);
            if (childRow && childRow->enter)
                Invoke(childRow->enter, stack, frames.back().tag);
        }
    } catch (...) {
        // The output of an interrupted pass is discarded by the caller:
        // the open elements write nothing more.
        for (auto& frame : frames)
            frame.tag.deleted = true;
        frames.clear();
        inPass = false;
        Flush();
        throw;
    }
    inPass = false;
    Flush();

    if (!stack.empty())
        throw std::logic_error("BUG: Stack not empty, memory leak detected!");
}

} // namespace Lurn
