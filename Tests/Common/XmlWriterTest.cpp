/*
 * Feeds small XML documents to a table-driven rewriter and compares the exact bytes written, the
 * handler calls made and the messages of raised errors. The handlers below are entered in tables,
 * and a pass picks them by a state number and the tag's name. They act on the tag they are given
 * and share variables through an argument stack, where a push when an element begins must be
 * matched by a pop when it ends. Each run builds a new writer on its own output, calls Rewrite and
 * then looks at the result. The last tests use escaping, tags, attributes and the stack directly,
 * without a pass.
 */
#include "TestWriter.h"

#include "EscapeXml.h"
#include "NumberScan.h"

#include <gtest/gtest.h>
#include <sstream>

using Lurn::ArgumentStack;
using Lurn::XmlWriter;
using TestRewrite::Note;
using TestRewrite::Tables;
using TestRewrite::TestWriter;

namespace {

using Tag = XmlWriter::WritableTag;
using Count = XmlWriter::AtStack<unsigned int>;

// Expected at the head of the output even when the input has no declaration, as with "<root/>", so
// the cases list just what follows it.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The prefix tells which table row chose the handler: "enter" stands in exact rows and "any" in
// wildcard rows of the case that mixes both.
void NoteEnter(XmlWriter& w, ArgumentStack&, Tag& t) { Note(w, "enter:" + t.name); }
void NoteAny(XmlWriter& w, ArgumentStack&, Tag& t) { Note(w, "any:" + t.name); }
void NoteLeave(XmlWriter& w, ArgumentStack&, Tag& t) { Note(w, "leave:" + t.name); }

// The count variable of a list: pushed with the value of its attribute "n",
// changed by a child <set>, popped when the list ends.
void PushCount(XmlWriter&, ArgumentStack& s, Tag& t) { s.Push<unsigned int>() = Lurn::ScanNumber<unsigned int>(t.attrs["n"]).value_or(0); }
// Runs when <set> begins, so the element's text must already be known at that point. Position 1 is
// the top of the stack, here the count that PushCount left for the enclosing list. Text that is no
// number gives 0.
void SetCount(XmlWriter&, ArgumentStack& s, Tag& t)
{
    // Raises std::logic_error when no enclosing element has pushed a variable.
    s.Require(1);
    s.Get<unsigned int>(1) = Lurn::ScanNumber<unsigned int>(t.text).value_or(0);
}
// Belongs in the leave column of the row that has PushCount in its enter column; without that push
// it raises.
void PopCount(XmlWriter&, ArgumentStack& s, Tag&) { s.Pop(); }
void Fill(XmlWriter&, ArgumentStack&, Tag& t)
{
    // An element that came with text keeps it. Elements created to reach a count arrive empty and
    // get "new", which shows that enter handlers run for them too.
    if (t.text.empty())
        t.text = "new";
}
// As an enter handler this drops the element with its subtree, though its leave handler still
// runs. As a leave handler on an element whose child was already taken it raises, because the
// start tag is out by then.
void RemoveSelf(XmlWriter& w, ArgumentStack&, Tag& t)
{
    Note(w, "remove:" + t.name);
    t.Remove();
}
void MakeComment(XmlWriter&, ArgumentStack&, Tag& t)
{
    // The name "!--" makes the writer produce "<!-- kept <as is>-->": the text is not escaped and
    // no end tag follows. Such text must therefore not contain "--", which XML forbids inside a
    // comment.
    t.name = "!--";
    t.text = "kept <as is>";
}
void EditAttributes(XmlWriter&, ArgumentStack&, Tag& t)
{
    // The index operator changes an existing attribute where it stands and appends a missing one
    // with an empty value. Even the plain read of "empty" below therefore adds empty="" to the
    // output, just as PushCount gives a list without "n" an n="".
    t.attrs["b"] = "3";
    (void)t.attrs["empty"];
    t.attrs["q"] = "x\"y";
}
// Used as a leave handler, when the start tag is already written; the end tag must still carry the
// old name.
void Rename(XmlWriter&, ArgumentStack&, Tag& t) { t.name = "renamed"; }
void PushOnly(XmlWriter&, ArgumentStack& s, Tag&) { s.Push<unsigned int>(); }
void NeedTwo(XmlWriter&, ArgumentStack& s, Tag&) { s.Require(2); }

// The text of the std::logic_error that the call raises.
template <class F>
std::string LogicError(F&& call)
{
    // Exceptions of other types pass through and fail the test, so a wrong exception type is not
    // mistaken for a wrong message.
    try {
        call();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    // Equals none of the expected messages, so a call that does not raise fails the comparison
    // with a readable value.
    return "no exception";
}

struct Case {
    const char* what;
    std::string input;
    // Three tables in this order: handler rows, child order, child counts. The row {{1, "list"},
    // {2, f, g}} means that a "list" met in state 1 runs f on enter and g on leave, and its
    // children are looked up in state 2. Order and count rows are keyed by that inner state. The
    // document element is looked up in state 1.
    Tables tables;
    std::string output; // after the declaration line
    // The noted calls, joined by commas. Left empty, it requires that no handler noted anything.
    std::string calls = "";
};

TEST(XmlWriter, RewritesThroughTables)
{
    // An exact name wins over the empty name, which matches any tag in its state; an element
    // without a row puts its children in state 0. In the case with all three, <b> goes from state
    // 2 to 3 by its exact row, <c> has no row in 3, so <f> is looked up in 0 and noted as "any:f".
    // <d> takes the wildcard of state 2 into state 4, where <e> finds nothing.
    const std::vector<Case> cases = {
        {"no tables: normalised copy",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf:Channel id=\"a&amp;b&#9;\xC3\xA4\">\n"
         "  <!-- note -->\n  <conf:LogicalName>Light &lt;1&gt;</conf:LogicalName>\n  <?pi x?>\n"
         "  <conf:Parameters>\n    <conf:Parameter/>\n  </conf:Parameters>\n</conf:Channel>\n",
         {},
         "<conf:Channel id=\"a&amp;b&#9;\xC3\xA4\">\n\t<conf:LogicalName>Light &lt;1&gt;</conf:LogicalName>\n"
         "\t<conf:Parameters>\n\t\t<conf:Parameter/>\n\t</conf:Parameters>\n</conf:Channel>"},
        {"bare document element", "<root/>", {}, "<root/>"},
        {"second text part lost", "<a>first<b/>second</a>", {}, "<a>first\n\t<b/>\n</a>"},
        {"CDATA becomes text", "<a><![CDATA[x < y & z]]></a>", {}, "<a>x &lt; y &amp; z</a>"},
        {"count without order", "<list><item>a</item><other/></list>",
         {{{{1, "list"}, {2, nullptr, nullptr}}}, {}, {{2, {{"item", Count::Const(3)}}}}},
         "<list>\n\t<item>a</item>\n\t<other/>\n\t<item/>\n\t<item/>\n</list>"},
        {"count with order", "<list><item>a</item><other/><head/></list>",
         {{{{1, "list"}, {2, nullptr, nullptr}}},
          {{2, {{"item", 1}, {"head", 0}}}},
          {{2, {{"item", Count::Const(3)}}}}},
         "<list>\n\t<other/>\n\t<head/>\n\t<item>a</item>\n\t<item/>\n\t<item/>\n</list>"},
        {"count below the input, count under the empty name", "<list><item/><item/></list>",
         {{{{1, "list"}, {2, nullptr, nullptr}}}, {}, {{2, {{"", Count::Const(3)}, {"item", Count::Const(1)}}}}},
         "<list>\n\t<item/>\n\t<item/>\n</list>"},
        {"count from a variable set by an earlier sibling", "<list n=\"1\"><set>3</set></list>",
         {{{{1, "list"}, {2, PushCount, PopCount}}, {{2, "set"}, {3, SetCount, nullptr}}, {{2, "item"}, {4, Fill, NoteLeave}}},
          {},
          {{2, {{"item", Count::Bind<unsigned int>(1)}}}}},
         "<list n=\"1\">\n\t<set>3</set>\n\t<item>new</item>\n\t<item>new</item>\n\t<item>new</item>\n</list>",
         "leave:item,leave:item,leave:item"},
        {"missing element created with a variable count of 0", "<list/>",
         {{{{1, "list"}, {2, PushCount, PopCount}}, {{2, "id"}, {3, Fill, nullptr}}},
          {},
          {{2, {{"item", Count::Bind<unsigned int>(1)}, {"id", Count::Const(1)}}}}},
         "<list n=\"\">\n\t<id>new</id>\n</list>"},
        {"removed in enter: subtree skipped, leave still runs; the parent closed as one without children",
         "<a>t<gone><x/></gone></a>",
         {{{{1, "a"}, {2, nullptr, nullptr}}, {{2, "gone"}, {3, RemoveSelf, NoteLeave}}, {{3, ""}, {4, NoteEnter, nullptr}}}},
         "<a>t</a>", "remove:gone,leave:gone"},
        {"exact row, wildcard row, no row", "<a><b><c><f/></c></b><d><e/></d></a>",
         {{{{1, "a"}, {2, NoteEnter, NoteLeave}},
           {{2, "b"}, {3, NoteEnter, nullptr}},
           {{2, ""}, {4, NoteAny, NoteLeave}},
           {{0, ""}, {5, NoteAny, nullptr}}}},
         "<a>\n\t<b>\n\t\t<c>\n\t\t\t<f/>\n\t\t</c>\n\t</b>\n\t<d>\n\t\t<e/>\n\t</d>\n</a>",
         "enter:a,enter:b,any:f,any:d,leave:d,leave:a"},
        {"unknown document element copied without handlers", "<other><b/></other>",
         {{{{1, "a"}, {2, NoteEnter, nullptr}}, {{2, "b"}, {3, NoteEnter, nullptr}}}},
         "<other>\n\t<b/>\n</other>"},
        {"comment written as it is", "<a><note/></a>",
         {{{{1, "a"}, {2, nullptr, nullptr}}, {{2, "note"}, {3, MakeComment, nullptr}}}},
         "<a>\n\t<!-- kept <as is>-->\n</a>"},
        {"attributes: changed, read, added at the end", "<a id=\"7\" b=\"2\"/>",
         {{{{1, "a"}, {2, EditAttributes, nullptr}}}}, "<a id=\"7\" b=\"3\" empty=\"\" q=\"x&quot;y\"/>"},
        {"renamed after its start tag: end tag still matches", "<a><b/></a>",
         {{{{1, "a"}, {2, nullptr, Rename}}}}, "<a>\n\t<b/>\n</a>"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        TestWriter writer(out, c.tables);
        ASSERT_TRUE(writer.Rewrite(in)) << c.what;
        EXPECT_EQ(out.str(), declaration + c.output) << c.what;
        EXPECT_EQ(writer.calls, c.calls) << c.what;
        // The same from the text, parsed in place.
        std::string text = c.input;
        std::ostringstream textOut;
        TestWriter textWriter(textOut, c.tables);
        // The text is a copy local to this case, so whatever parsing in place does to it cannot
        // reach the input kept in the table.
        ASSERT_TRUE(textWriter.Rewrite(text)) << c.what;
        EXPECT_EQ(textOut.str(), out.str()) << c.what;
        EXPECT_EQ(textWriter.calls, c.calls) << c.what;
    }
}

// Rewriting the output of a pass gives the same bytes: text beside child
// elements does not take up the layout around them, and an element whose
// children were all removed is written as the next pass writes it.
TEST(XmlWriter, SecondPassGivesTheSameBytes)
{
    // Both wildcard rows lead to state 2, so the second one applies again at each deeper level and
    // <gone> is found at any depth below the document element. Its exact row takes precedence over
    // the wildcard.
    const Tables removeGone{{{{1, ""}, {2, nullptr, nullptr}},
                             {{2, ""}, {2, nullptr, nullptr}},
                             {{2, "gone"}, {3, RemoveSelf, nullptr}}}};
    // The first pass creates two items in an empty list. The second finds two already there and
    // must add none.
    const Tables countItems{{{{1, "list"}, {2, nullptr, nullptr}}}, {}, {{2, {{"item", Count::Const(2)}}}}};
    struct PassCase {
        const char* what;
        std::string input;
        Tables tables;
        std::string output; // of the first pass, after the declaration line; empty: not checked
    };
    // Text beside children is trimmed and moved in front of them, while a leaf's text keeps its
    // whitespace, with line breaks written as references: "  x\n" becomes "  x&#10;". If the
    // "\n\t" before a child counted as text, each pass would add more of it.
    const std::vector<PassCase> cases = {
        {"stray text at the root after a child", "<root><a/>stray</root>", {}, "<root>stray\n\t<a/>\n</root>"},
        {"stray text at the root between indented children",
         "<root>\n  <a>x</a>\n  stray\ttext \n  <b/>\n</root>", {}, "<root>stray&#9;text\n\t<a>x</a>\n\t<b/>\n</root>"},
        {"stray text deeper", "<root><p><c/>\n deep \n</p><q>leaf</q></root>", {},
         "<root>\n\t<p>deep\n\t\t<c/>\n\t</p>\n\t<q>leaf</q>\n</root>"},
        {"mixed content", "<p>one <b>bold</b> two<i/></p>", {}, "<p>one\n\t<b>bold</b>\n\t<i/>\n</p>"},
        {"leaf text keeps its whitespace", "<root><a>  x\n</a></root>", {}, "<root>\n\t<a>  x&#10;</a>\n</root>"},
        {"comments and processing instructions", "<root><!-- c --><?pi x?>t<a/><!-- d --></root>", {},
         "<root>t\n\t<a/>\n</root>"},
        {"every child removed, with and without text", "<root><x>t<gone/></x><y><gone/><gone/></y></root>", removeGone,
         "<root>\n\t<x>t</x>\n\t<y/>\n</root>"},
        {"children created under an element with text", "<list> t </list>", countItems,
         "<list>t\n\t<item/>\n\t<item/>\n</list>"},
    };
    for (const auto& c : cases) {
        std::string text = c.input;
        std::vector<std::string> passes;
        for (int pass = 0; pass < 3; ++pass) {
            std::istringstream in(text);
            std::ostringstream out;
            TestWriter writer(out, c.tables);
            ASSERT_TRUE(writer.Rewrite(in)) << c.what;
            // The output becomes the next pass's input. The first pass may normalise; the two
            // after it must change nothing.
            text = out.str();
            passes.push_back(text);
        }
        EXPECT_EQ(passes[0], declaration + c.output) << c.what;
        EXPECT_EQ(passes[1], passes[0]) << c.what;
        EXPECT_EQ(passes[2], passes[0]) << c.what;
    }
}

// Children come in table order, unlisted ones first, those of one position
// in document order, created ones after those read; alike for a short list
// and a long one.
TEST(XmlWriter, ChildrenFollowTheTableOrderStably)
{
    // <x> is not in the order table and comes first. The count of 2 for "c" covers those read: one
    // <c> in the input gets one created after it, two get none.
    const Tables tables{{{{1, "root"}, {2, nullptr, nullptr}}},
                        {{2, {{"a", 1}, {"b", 2}, {"c", 3}}}},
                        {{2, {{"c", Count::Const(2)}}}}};
    std::string longInput = "<root>";
    std::string longOutput = "<root>";
    // Forty children, b and a alternating, because a sort that is not stable can still happen to
    // keep equal elements in order in a short list.
    for (int i = 0; i < 20; ++i)
        longInput += "<b>" + std::to_string(i) + "</b><a>" + std::to_string(i) + "</a>";
    for (const char* name : {"a", "b"})
        for (int i = 0; i < 20; ++i)
            longOutput += std::string("\n\t<") + name + ">" + std::to_string(i) + "</" + name + ">";
    longInput += "</root>";
    // The long input has no <c>, so both are created, and they still take the last position of the
    // table.
    longOutput += "\n\t<c/>\n\t<c/>\n</root>";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<root><c>1</c><b>1</b><x/><a>1</a><b>2</b></root>",
         "<root>\n\t<x/>\n\t<a>1</a>\n\t<b>1</b>\n\t<b>2</b>\n\t<c>1</c>\n\t<c/>\n</root>"},
        {"<root><a/><b/><c/><c/></root>", "<root>\n\t<a/>\n\t<b/>\n\t<c/>\n\t<c/>\n</root>"},
        {longInput, longOutput},
    };
    for (const auto& [input, output] : cases) {
        std::istringstream in(input);
        std::ostringstream out;
        TestWriter writer(out, tables);
        ASSERT_TRUE(writer.Rewrite(in)) << input;
        EXPECT_EQ(out.str(), declaration + output) << input;
    }
}

TEST(EscapeXml, EntitiesReferencesAndDroppedControlCharacters)
{
    // Tab, line feed and carriage return become references, other control characters vanish, and
    // bytes of multi-byte UTF-8 characters pass unchanged. The literal "a\x01" "b" is split
    // because \x would otherwise take the b as another hex digit, and the NUL is added separately
    // because building a string from a literal stops at it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text \xC3\xA4", "plain text \xC3\xA4"},
        {"&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
        {"\t\n\r", "&#9;&#10;&#13;"},
        {std::string("a\x01" "b\x1f") + '\0' + "c", "abc"},
        {"<start and end>", "&lt;start and end&gt;"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(Lurn::EscapeStringXml(text), escaped) << text;
        // Starts with content, so a function that overwrote the string instead of appending would
        // be noticed.
        std::string appended = "x";
        Lurn::AppendEscapedXml(appended, text);
        EXPECT_EQ(appended, "x" + escaped) << text;
    }
}

// Counts the bytes written and keeps the last few.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;
    std::string tail;

protected:
    // The buffer sets no put area, so single characters arrive here, while blocks go to xsputn.
    // Both end in the same counting code.
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to store. The return value must still differ from
        // eof, or the stream would take the call as failed.
        if (c != traits_type::eof()) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        count += static_cast<std::size_t>(n);
        tail.append(s, static_cast<std::size_t>(n));
        // Keeps memory small however much is written; the count still covers all bytes.
        if (tail.size() > 64)
            tail.erase(0, tail.size() - 64);
        return n;
    }
};

// The output of a deeply nested document grows with its size, not with the
// square of its depth.
TEST(XmlWriter, DeepNestingIsWrittenInLinearSize)
{
    constexpr std::size_t depth = 30000;
    std::string input;
    for (std::size_t i = 0; i < depth; ++i)
        input += "<e>";
    for (std::size_t i = 0; i < depth; ++i)
        input += "</e>";
    std::istringstream in(input);
    CountingBuffer buffer;
    std::ostream out(&buffer);
    const Tables tables;
    TestWriter writer(out, tables);
    ASSERT_TRUE(writer.Rewrite(in));
    // The input has 30000 * 3 + 30000 * 4 = 210000 bytes, so the limit is 4.2 million. One tab per
    // level before each start and end tag would come to about 900 million, so indentation has to
    // stop growing at some depth.
    EXPECT_LT(buffer.count, 20 * input.size());
    // The last five bytes are the document element's end tag on its own line, without indentation
    // and with no line break after it.
    EXPECT_EQ(buffer.tail.substr(buffer.tail.size() - 5), "\n</e>");
}

TEST(XmlWriter, InputThatDoesNotParseWritesNothing)
{
    const Tables tables;
    // Covers no element at all, an unclosed one, a mismatched end tag and an unquoted attribute
    // value. The empty output shows that not even the declaration is written before the input has
    // parsed.
    for (const char* input : {"", "   ", "text only", "<a>", "<a></b>", "<a x=1/>"}) {
        std::istringstream in(input);
        std::ostringstream out;
        TestWriter writer(out, tables);
        EXPECT_FALSE(writer.Rewrite(in)) << '"' << input << '"';
        EXPECT_EQ(out.str(), "") << '"' << input << '"';
    }
    std::istringstream failed("<a/>");
    // The text itself is well formed; the stream's state alone must make Rewrite return false.
    failed.setstate(std::ios::failbit);
    std::ostringstream out;
    TestWriter writer(out, tables);
    EXPECT_FALSE(writer.Rewrite(failed));
    EXPECT_EQ(out.str(), "");
}

TEST(XmlWriter, BrokenHandlerProtocolRaises)
{
    struct ErrorCase {
        const char* what;
        std::string input;
        Tables tables;
        std::string message;
    };
    // Stack positions start at 1, so 0 is refused just like 2 with one variable pushed. NeedTwo
    // raises while the variable of <a> is still on the stack, and the message must be that of the
    // first error, not the one about left-over entries.
    const std::vector<ErrorCase> cases = {
        {"remove after a child was taken", "<a><b/></a>", {{{{1, "a"}, {2, nullptr, RemoveSelf}}}},
         "Deleting tag <a> which is already being written"},
        {"count bound to depth 0", "<a/>", {{{{1, "a"}, {2, nullptr, nullptr}}}, {}, {{2, {{"b", Count::Bind<unsigned int>(0)}}}}},
         "BUG: accessing variable not on the stack!"},
        {"count bound deeper than the stack", "<a/>",
         {{{{1, "a"}, {2, PushCount, PopCount}}}, {}, {{2, {{"b", Count::Bind<unsigned int>(2)}}}}},
         "BUG: accessing variable not on the stack!"},
        {"handler needs more variables than pushed", "<a><b/></a>",
         {{{{1, "a"}, {2, PushCount, PopCount}}, {{2, "b"}, {3, NeedTwo, nullptr}}}}, "BUG: Stack smashing detected!"},
        {"pop without push", "<a/>", {{{{1, "a"}, {2, nullptr, PopCount}}}}, "BUG: Stack smashing detected!"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        TestWriter writer(out, c.tables);
        EXPECT_EQ(LogicError([&] { (void)writer.Rewrite(in); }), c.message) << c.what;
    }
}

TEST(XmlWriter, VariableLeftOnTheStackRaisesAfterTheWholeDocument)
{
    // PushOnly has no matching leave handler, so its variable outlives <b>. The error comes at the
    // end, when the output is already complete.
    const Tables tables{{{{1, "a"}, {2, nullptr, nullptr}}, {{2, "b"}, {3, PushOnly, nullptr}}}};
    std::istringstream in("<a><b/></a>");
    std::ostringstream out;
    TestWriter writer(out, tables);
    EXPECT_EQ(LogicError([&] { (void)writer.Rewrite(in); }), "BUG: Stack not empty, memory leak detected!");
    EXPECT_EQ(out.str(), declaration + "<a>\n\t<b/>\n</a>");
}

TEST(WritableTag, WritesItselfWhenDestroyed)
{
    struct TagCase {
        std::string text;
        std::string output;
    };
    const Tables tables;
    // The tag writes itself in its destructor, so the output is read after the inner block. Empty
    // text gives the short form "/>", and "0" checks that such text does not count as empty.
    for (const auto& c : std::vector<TagCase>{{"", "<x a=\"&lt;\"/>"}, {"0", "<x a=\"&lt;\">0</x>"}, {"a&b", "<x a=\"&lt;\">a&amp;b</x>"}}) {
        std::ostringstream out;
        TestWriter writer(out, tables);
        {
            XmlWriter::Tag content{"x", c.text, {}};
            content.attrs["a"] = "<";
            Tag tag(content, nullptr, &writer, 0);
            // Without a parent the tag points to itself, so a walk up the parents has to end there
            // and not at null.
            EXPECT_EQ(tag.parent, &tag);
        }
        EXPECT_EQ(out.str(), c.output);
    }

    {
        // Renamed after its start tag, outside a pass: the end tag still matches.
        std::ostringstream out;
        TestWriter writer(out, tables);
        {
            Tag tag(XmlWriter::Tag{"x", " t ", {}}, nullptr, &writer, 0);
            // Writes the start tag and the trimmed text, " t " becoming "t". The name set
            // afterwards must not reach the end tag, which the destructor writes.
            tag.BeginWrite(false);
            tag.name = "renamed";
        }
        EXPECT_EQ(out.str(), "<x>t</x>");
    }

    std::ostringstream out;
    TestWriter writer(out, tables);
    // Declared after the stream and the writer, so it is destroyed before them; its destructor may
    // still need the writer.
    Tag tag(XmlWriter::Tag{"x", "", {}}, nullptr, &writer, 1);
    tag.Remove();
    tag.Remove(); // harmless
    EXPECT_EQ(LogicError([&] { tag.BeginWrite(false); }), "BUG: trying to write tag <x> which is deleted");
}

TEST(AttrVector, FirstOfTwoIsReturned)
{
    // Nothing stops two entries of one name from being appended. Indexing changes the first and
    // leaves the second as it is.
    XmlWriter::Tag::AttrVector attrs;
    attrs.emplace_back("a", "1");
    attrs.emplace_back("a", "2");
    attrs["a"] = "x";
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs.front().second, "x");
    EXPECT_EQ(attrs.back().second, "2");
}

TEST(ArgumentStack, VariablesAndCountSources)
{
    ArgumentStack stack;
    stack.Push<unsigned int>() = 5;
    stack.Push<unsigned int>() = 7;
    // Positions count from the top: after pushing 5 and then 7, position 1 is 7 and position 2 is
    // 5.
    EXPECT_EQ(*Count::Bind<unsigned int>(1)->Get(stack), 7u);
    EXPECT_EQ(*Count::Bind<unsigned int>(2)->Get(stack), 5u);
    EXPECT_EQ(*Count::Const(1)->Get(stack), 1u);
    stack.Get<unsigned int>(1) = 9; // a count is read when needed, not when made
    EXPECT_EQ(*Count::Bind<unsigned int>(1)->Get(stack), 9u);
    // The new entry takes position 1 and moves the others down. Reading it as an unsigned int
    // raises instead of reinterpreting the string.
    stack.Push<std::string>();
    EXPECT_EQ(LogicError([&] { Count::Bind<unsigned int>(1)->Get(stack); }),
              "BUG: variable 1 on the stack has another type!");
    // One pop for each of the three pushes, since a stack destroyed with entries left raises.
    stack.Pop();
    stack.Pop();
    stack.Pop();
    EXPECT_TRUE(stack.empty());
}

TEST(ArgumentStack, LeftOverEntriesRaiseOnlyWhenNoExceptionPasses)
{
    // The error comes from the stack's destructor at the end of the lambda.
    EXPECT_EQ(LogicError([] {
                  ArgumentStack stack;
                  stack.Push<std::vector<std::string>>().push_back("freed, not leaked");
              }),
              "BUG: Stack not empty, memory leak detected!");
    try {
        // This stack is destroyed while the runtime_error is passing. A second exception leaving
        // the destructor at that moment would end the program through std::terminate, so it must
        // stay quiet and let the first one arrive.
        ArgumentStack stack;
        stack.Push<std::string>() = "freed while unwinding";
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler failed");
    }
}

} // namespace
