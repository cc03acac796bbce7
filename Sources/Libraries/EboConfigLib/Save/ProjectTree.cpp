/*
 * Builds two tables from the same layout rows by including Tree.def under different macros. One is
 * a plain list in file order; the other maps a state, entry kind and pattern to the next state and
 * a handler, which the walk reaches through Invoke to rewrite the file it met.
 */
#include "Save/ProjectTree.h"

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

template <RewriterKind Kind>
bool TreeFileHandler(DirRecurser& walker, ArgumentStack&, const fs::path& path)
{
    // The cast holds because these handlers are entered only in the table of EboProjectParser,
    // whose Invoke passes itself.
    auto& parser = static_cast<EboProjectParser&>(walker);
    if (!RewriteFile(*DescriptionOf(Kind), path, parser.dom, walker.HandledFolder(), walker.HandledFile(),
                     walker.HandledFileStatus()))
        return false;
    if (Kind == RewriterKind::Projects)
        parser.projectFileRewritten = true;
    return true;
}

template <RewriterKind Kind>
constexpr DirRecurser::Handler HandlerOf()
{
    // A row without a rewriter gets no handler, so it only moves the walk to its next state.
    if constexpr (Kind == RewriterKind::None)
        return nullptr;
    else
        return &TreeFileHandler<Kind>;
}

} // namespace

const std::vector<TreeRow>& ProjectTreeRows()
{
    static const std::vector<TreeRow> rows{
#define EBO_TREE(from, kind, pattern, to, Rewriter) {from, kind, pattern, to, RewriterKind::Rewriter, false},
#define EBO_TREE_AGAIN(from, kind, pattern, to) {from, kind, pattern, to, RewriterKind::None, true},
#include "EboDesc/Tree.def"
#undef EBO_TREE
#undef EBO_TREE_AGAIN
    };
    return rows;
}

const DirRecurser::Transitions* EboProjectParser::GetTransitions() const
{
    static const Transitions table = [] {
        Transitions t;
#define EBO_TREE(from, kind, pattern, to, Rewriter) t[{from, kind, pattern}] = {to, HandlerOf<RewriterKind::Rewriter>(), nullptr};
#define EBO_TREE_AGAIN(from, kind, pattern, to) t[{from, kind, pattern}] = {to, nullptr, nullptr};
#include "EboDesc/Tree.def"
#undef EBO_TREE
#undef EBO_TREE_AGAIN
        return t;
    }();
    return &table;
}

} // namespace Lurn::Ebo
