#pragma once
// The walker over a configuration directory's layout (EboDesc/Tree.def):
// every file of a rewritten kind that it meets goes through its kind's
// rewriter; every other entry of the layout is passed over unchanged.

#include "Save/RewriteKinds.h"

#include "DirRecurser.h"

#include <boost/filesystem/path.hpp>
#include <string>
#include <vector>

namespace Lurn::Ebo {

struct TreeRow {
    std::uint32_t from;
    char kind;
    std::string pattern;
    std::uint32_t to;
    RewriterKind rewriter;
    bool again; // leads back into a state entered by another row
};

// The rows in file order.
const std::vector<TreeRow>& ProjectTreeRows();

class EboProjectParser final : public DirRecurser {
public:
    explicit EboProjectParser(const EboDom& dom) : dom(dom) {}

    const Transitions* GetTransitions() const override;
    [[nodiscard]] bool Invoke(Handler handler, ArgumentStack& stack, const boost::filesystem::path& path) override
    {
        return handler(*this, stack, path);
    }

    const EboDom& dom;
    // Whether this walk replaced the project file.
    bool projectFileRewritten = false;
};

} // namespace Lurn::Ebo
