/*
 * Lets a test drive XmlWriter with its own tables and handlers, which can log through Note into
 * the writer's calls string.
 */
#pragma once
// A rewriter over tables that a test builds; its handlers note their calls.

#include "XmlWriter.h"

#include <ostream>
#include <string>

namespace TestRewrite {

using Lurn::ArgumentStack;
using Lurn::XmlWriter;

struct Tables {
    XmlWriter::Transitions transitions{};
    XmlWriter::ChildOrder childOrder{};
    XmlWriter::ChildCounts childCounts{};
};

class TestWriter : public XmlWriter {
public:
    TestWriter(std::ostream& out, const Tables& t) : XmlWriter(out), tables(t) {}

    RewriteTables GetTables() const override
    {
        return {&tables.transitions, &tables.childOrder, &tables.childCounts};
    }
    void Invoke(Handler handler, ArgumentStack& stack, WritableTag& tag) override { handler(*this, stack, tag); }

    std::string calls;

private:
    // Only a reference is kept, so the Tables must outlive the writer.
    const Tables& tables;
};

inline void Note(XmlWriter& writer, const std::string& call)
{
    // Valid only when the handler runs on a TestWriter.
    auto& self = static_cast<TestWriter&>(writer);
    // Calls a and b give "a,b".
    self.calls += self.calls.empty() ? call : "," + call;
}

} // namespace TestRewrite
