#pragma once
// Table-driven streaming rewriter of one XML document. A derived class
// supplies three constant tables and the handlers:
//  - transitions: (state of the parent, element name) -> (the element's own
//    state, enter handler, leave handler); the name "" is the wildcard row of
//    a state, and the document element is looked up in state 1. An element
//    without a row takes state 0 and no handlers.
//  - childOrder: state -> child name -> position; children are written by
//    ascending position, unlisted children first.
//  - childCounts: state -> child name -> count source; the minimum number of
//    children of that name, missing ones are created empty.
// Rewrite parses the input, runs the handlers element by element and writes
// a normalised document: a fixed declaration line, one element per line,
// tab indentation (up to a fixed depth). The layout it writes is never read
// back as text, so a second pass over its output changes only what the
// handlers change.

#include "ArgumentStack.h"

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Lurn {

class XmlWriter {
public:
    // An element's content.
    struct Tag {
        // Attributes in document order. operator[] returns the value of the
        // first attribute of that name, appending (name, "") when there is none.
        class AttrVector : public std::vector<std::pair<std::string, std::string>> {
        public:
            std::string& operator[](std::string_view name);
        };

        std::string name; // with its prefix, such as "conf:Channel"
        std::string text; // character data, unescaped
        AttrVector attrs;
    };

    // The element a handler receives. Handlers may change name, text and
    // attributes, or remove the element, until its start tag is written.
    class WritableTag : public Tag {
    public:
        // The document element has no parent: its parent is itself.
        WritableTag(Tag content, WritableTag* parent, XmlWriter* writer, unsigned depth);
        // Writes the element unless it was removed; never raises.
        ~WritableTag();
        WritableTag(const WritableTag&) = delete;
        WritableTag& operator=(const WritableTag&) = delete;

        // Marks the element removed: neither it nor anything inside it is
        // written. Raises std::logic_error when its start tag is already out.
        void Remove();
        // Writes the start tag, its attributes and its text, once. With
        // selfClose an element without text is closed by "/>". Without it
        // children follow: the text loses the whitespace at its ends, and
        // the start tag is closed by the first child that is written.
        void BeginWrite(bool selfClose);
        // Writes the end tag when the start tag is out and not self-closed;
        // an element of which no child was written is closed like one
        // without children.
        void EndWrite(bool onOwnLine);

        WritableTag* parent;
        XmlWriter* writer;
        unsigned depth;       // tab characters before the start and end tag
        bool begun = false;   // start tag written, end tag due
        bool deleted = false; // removed, not written

    private:
        // BeginWrite without handing the text to the stream.
        void WriteStart(bool selfClose);
        // Ends the start tag left open for children: ">" and the text.
        void CloseStartTag();
        // "</", the name the start tag has, ">".
        void AppendEndTag(std::string& out) const;

        bool complete = false;    // written whole: nothing more to write
        bool startOpen = false;   // start tag out without its ">" and text
        bool nameKept = false;    // begun outside a pass: the name is kept in writtenName
        std::size_t nameAt = 0;   // else where the start tag's name begins in the writer's buffer
        std::size_t nameSize = 0; // the name's length
        std::string writtenName;  // the name in the start tag, repeated by the end tag
        std::string heldText;     // escaped text that follows the open start tag
    };

    template <class T>
    class AtStack;

    // Handlers get the derived rewriter object as their first argument.
    using Handler = void (*)(XmlWriter& rewriter, ArgumentStack& stack, WritableTag& tag);

    struct From {
        std::uint32_t state;
        std::string tag;
        friend auto operator<=>(const From&, const From&) = default;
    };
    // A row's key as a lookup gives it, without a copy of the name.
    struct FromView {
        std::uint32_t state;
        std::string_view tag;
    };
    // The order of From, which also compares a FromView with a From.
    struct FromOrder {
        using is_transparent = void;
        static FromView View(const From& from) { return {from.state, from.tag}; }
        static FromView View(FromView from) { return from; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const FromView x = View(a), y = View(b);
            return x.state != y.state ? x.state < y.state : x.tag < y.tag;
        }
    };

    struct To {
        std::uint32_t next;
        Handler enter;
        Handler leave;
    };

    using Transitions = std::map<From, To, FromOrder>;
    using ChildOrder = std::map<std::uint32_t, std::map<std::string, unsigned>>;
    using ChildCounts = std::map<std::uint32_t, std::map<std::string, std::shared_ptr<const AtStack<unsigned int>>>>;

    struct RewriteTables {
        const Transitions* transitions;
        const ChildOrder* childOrder;
        const ChildCounts* childCounts;
    };

    virtual ~XmlWriter() = default;
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // The derived class's static tables.
    virtual RewriteTables GetTables() const = 0;
    // Calls the handler with the derived object itself, the stack and the tag.
    virtual void Invoke(Handler handler, ArgumentStack& stack, WritableTag& tag) = 0;

    // Reads one document from the input and writes it to the output stream.
    // False when the input does not parse; nothing is written then. Errors
    // of handlers, count sources and the tag rules propagate.
    [[nodiscard]] bool Rewrite(std::istream& input);
    // The same for a document held in `text`, which the parser takes as its
    // buffer: the text is changed.
    [[nodiscard]] bool Rewrite(std::string& text);

protected:
    explicit XmlWriter(std::ostream& output) : output(&output) {}

private:
    // The pass over a parsed document element.
    void RewriteElement(const pugi::xml_node& root);
    // Hands the buffer to the stream.
    void Flush();
    // Flushes at once unless a pass is running, which flushes at its end:
    // a tag written outside a pass reaches the stream as it is written.
    void FlushOutsidePass();

    std::ostream* output; // not owned
    std::string buffer;   // written, not yet in the stream
    bool inPass = false;  // Rewrite is running
};

// Source of a count that is fixed or read from a handler variable.
template <class T>
class XmlWriter::AtStack {
public:
    virtual const T* Get(const ArgumentStack& stack) const = 0;
    virtual ~AtStack() = default;

    static std::shared_ptr<const AtStack> Const(T&& value);
    template <class D>
    static std::shared_ptr<const AtStack> Bind(D depth);
};

template <class T>
class Constant : public XmlWriter::AtStack<T> {
public:
    explicit Constant(T v) : value(std::move(v)) {}
    const T* Get(const ArgumentStack&) const override { return &value; }

    T value;
};

// Reads variable number `depth` from the top of the stack when the count is
// needed (1 is the variable pushed last).
template <class T, class D>
class Value : public XmlWriter::AtStack<T> {
public:
    explicit Value(D d) : depth(d) {}
    const T* Get(const ArgumentStack& stack) const override
    {
        return &stack.Get<T>(static_cast<std::size_t>(depth));
    }

    D depth;
};

template <class T>
std::shared_ptr<const XmlWriter::AtStack<T>> XmlWriter::AtStack<T>::Const(T&& value)
{
    return std::make_shared<const Constant<T>>(std::move(value));
}

template <class T>
template <class D>
std::shared_ptr<const XmlWriter::AtStack<T>> XmlWriter::AtStack<T>::Bind(D depth)
{
    return std::make_shared<const Value<T, D>>(depth);
}

} // namespace Lurn
