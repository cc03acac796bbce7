#pragma once
// The frame of the table-driven rewriters of project files. A rewriter is
// an XmlWriter over three tables built from one EboDesc/*.def file, and a
// DomWorker through which its handlers reach the object model.
//
// A row of a .def file names two handler kinds, Enter and Leave. A handler
// kind is a struct with
//   using Variables = Vars<T...>;      the element's own handler variables,
//                                      pushed (zero-initialised) on enter and
//                                      popped on leave, the last one on top;
//   static constexpr std::size_t reads the number of stack entries its
//                                      bodies use (its own and its ancestors');
//   static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag&)
//   static void Leave(...)             either body may be missing.
// A kind that pushes nothing derives from Reads<N>, which gives both members.
// The binders push, check the depth ("BUG: Stack smashing detected!"), call
// the body and pop, so a row's handlers always leave the stack as they found it.

#include "Save/DomWorker.h"

#include "ArgumentStack.h"
#include "XmlWriter.h"

#include <boost/filesystem/path.hpp>
#include <cstddef>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace Lurn::Ebo {

// The rewriter as the handlers see it.
class RewriterBase : public XmlWriter, public DomWorker {
public:
    RewriterBase(std::ostream& output, const EboDom& dom) : XmlWriter(output), DomWorker(dom) {}
};

template <class... T>
struct Vars {
    static constexpr std::size_t count = sizeof...(T);
    static void Push(ArgumentStack& stack) { (stack.Push<T>(), ...); }
};

// The base of a handler kind that pushes nothing and reads N stack entries.
template <std::size_t N>
struct Reads {
    using Variables = Vars<>;
    static constexpr std::size_t reads = N;
};

// The kind of a row without a handler.
struct None : Reads<0> {};

namespace Frame {

template <class K>
concept HasEnter = requires(RewriterBase& r, ArgumentStack& s, XmlWriter::WritableTag& t) { K::Enter(r, s, t); };
template <class K>
concept HasLeave = requires(RewriterBase& r, ArgumentStack& s, XmlWriter::WritableTag& t) { K::Leave(r, s, t); };

template <class Enter>
void EnterBinder(XmlWriter& writer, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    Enter::Variables::Push(stack);
    stack.Require(Enter::reads);
    if constexpr (HasEnter<Enter>)
        Enter::Enter(static_cast<RewriterBase&>(writer), stack, tag);
}

template <class Enter, class Leave>
void LeaveBinder(XmlWriter& writer, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    if constexpr (HasLeave<Leave>) {
        stack.Require(Leave::reads);
        Leave::Leave(static_cast<RewriterBase&>(writer), stack, tag);
    }
    for (std::size_t i = 0; i < Enter::Variables::count; ++i)
        stack.Pop();
}

template <class Enter>
constexpr XmlWriter::Handler EnterOf()
{
    if constexpr (Enter::Variables::count == 0 && Enter::reads == 0 && !HasEnter<Enter>)
        return nullptr;
    else
        return &EnterBinder<Enter>;
}

template <class Enter, class Leave>
constexpr XmlWriter::Handler LeaveOf()
{
    if constexpr (Enter::Variables::count == 0 && !HasLeave<Leave>)
        return nullptr;
    else
        return &LeaveBinder<Enter, Leave>;
}

} // namespace Frame

// The tables of one file kind, with what the structural check needs.
struct RewriteDescription {
    struct Row {
        std::uint32_t from;
        std::string element;
        std::uint32_t to;
        std::size_t pushes; // variables the element's enter handler pushes
        std::size_t reads;  // stack entries its handlers read
        std::string enterKind, leaveKind; // the handler kinds as the row names them
    };
    struct CountRow {
        std::uint32_t state;
        std::string element;
        unsigned bind; // 0 for a constant
    };
    struct OrderRow {
        std::uint32_t state;
        std::string element;
        unsigned position;
    };

    std::string kind;        // "Projects", "ProjectParts", ...
    std::string rootElement; // the element of the one row of state 1
    XmlWriter::Transitions transitions;
    XmlWriter::ChildOrder childOrder;
    XmlWriter::ChildCounts childCounts;
    std::vector<Row> rows;
    std::vector<OrderRow> orderRows;
    std::vector<CountRow> countRows;
};

// Every file kind's description (the structural test reads them all).
const std::vector<const RewriteDescription*>& RewriteDescriptions();

// Rewrites one project file through the rewriter of its kind: the file is
// replaced only when it parsed and the new content was written whole. False
// (logged) when it was left as it was. `folder`, when not -1, is an open
// descriptor of the file's folder through which the file is reached; `file`,
// when not -1, the file opened for reading through it, and `status`, when
// not null, that file's status.
[[nodiscard]] bool RewriteFile(const RewriteDescription& kind, const boost::filesystem::path& path, const EboDom& dom,
                               int folder = -1, int file = -1, const struct stat* status = nullptr);

} // namespace Lurn::Ebo
