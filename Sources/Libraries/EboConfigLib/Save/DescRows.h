// The row macros of the EboDesc/*.def files of rewriters. A file kind's
// builder includes this header, then its .def file, then DescRowsEnd.h,
// inside a function that has a RewriteDescription `d` in scope and its
// handler kinds visible. Not guarded: it is meant to be included again.

#define EBO_TRANSITION(from, element, to, Enter, Leave)                                                               \
    d.transitions[{from, element}] = {to, Frame::EnterOf<Enter>(), Frame::LeaveOf<Enter, Leave>()};                  \
    d.rows.push_back({from, element, to, Enter::Variables::count,                                                     \
                      Enter::reads > Leave::reads ? Enter::reads : Leave::reads, #Enter, #Leave});                    \
    if ((from) == 1)                                                                                                  \
        d.rootElement = element;
#define EBO_CHILD_ORDER(state, element, position)                                                                     \
    d.childOrder[state][element] = position;                                                                          \
    d.orderRows.push_back({state, element, position});
#define Const(n) XmlWriter::AtStack<unsigned>::Const(n##u), 0u
#define Bind(k) XmlWriter::AtStack<unsigned>::Bind(k##u), k##u
#define EBO_CHILD_COUNT(state, element, source) EBO_DESC_COUNT(state, element, source)
#define EBO_DESC_COUNT(state, element, source, bound)                                                                 \
    d.childCounts[state][element] = source;                                                                           \
    d.countRows.push_back({state, element, bound});
