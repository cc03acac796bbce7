#pragma once
// Table-driven walker of a directory tree. Every entry met is looked up by
// the state of its enclosing directory, its kind ('S' the root at the start,
// 'D' a directory, 'F' a regular file) and its name: first the exact name,
// then "*" with the name's extension (such as "*.xml"), then "*". A row may
// run a handler on the entry and gives the state in which the entry's
// contents are matched; 0 keeps the walker out of it. An entry without a
// row is passed by, and nothing inside it is visited.
//
// Symbolic links are followed as long as they stay inside the walked root;
// a link that leads out of it, or back into a directory that encloses it,
// is not followed.

#include "ArgumentStack.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace Lurn {

class DirRecurser {
public:
    // Handlers get the derived walker object as their first argument. The
    // result tells whether handling the entry succeeded.
    using Handler = bool (*)(DirRecurser& walker, ArgumentStack& stack, const boost::filesystem::path& path);
    // Runs when the frame of the matched entry closes.
    using Cleanup = void (*)(ArgumentStack& stack);

    struct From {
        std::uint32_t state;
        char kind;
        std::string pattern;

        friend bool operator<(const From& a, const From& b) { return FromOrder()(a, b); }
    };
    // A row's key as a lookup gives it, without a copy of the pattern.
    struct FromView {
        std::uint32_t state;
        char kind;
        std::string_view pattern;
    };
    // The order of From, which also compares a FromView with a From.
    struct FromOrder {
        using is_transparent = void;
        static FromView View(const From& from) { return {from.state, from.kind, from.pattern}; }
        static FromView View(FromView from) { return from; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const FromView x = View(a), y = View(b);
            if (x.state != y.state)
                return x.state < y.state;
            if (x.kind != y.kind)
                return static_cast<unsigned char>(x.kind) < static_cast<unsigned char>(y.kind);
            return x.pattern < y.pattern;
        }
    };

    struct To {
        std::uint32_t next;
        Handler handler;
        Cleanup cleanup;
    };

    using Transitions = std::map<From, To, FromOrder>;

    DirRecurser() = default;
    virtual ~DirRecurser() = default;
    DirRecurser(const DirRecurser&) = delete;
    DirRecurser& operator=(const DirRecurser&) = delete;

    // The derived class's static table.
    virtual const Transitions* GetTransitions() const = 0;
    // Calls the handler with the derived object itself, the stack and the path.
    [[nodiscard]] virtual bool Invoke(Handler handler, ArgumentStack& stack, const boost::filesystem::path& path) = 0;

    // Visits every entry below the root that the table lets it reach, depth
    // first, in the file system's listing order. False when a handler
    // reported a failure (the walk goes on with the other entries).
    [[nodiscard]] bool Recurse(const boost::filesystem::path& root);

    // Follows the path of one file (relative to the root) down from the root,
    // matching only the entries along it. True when the path fits the tree
    // down to an existing regular file and handling it did not fail; false,
    // with a log record, otherwise. `rootFd`, when not -1, is an open
    // descriptor of the root that the caller keeps open: the way down starts
    // from it instead of looking the root up by its path.
    [[nodiscard]] bool Descend(const boost::filesystem::path& root, const boost::filesystem::path& relative,
                               int rootFd = -1);

    // While a handler runs on the file of a Descend whose way down holds no
    // link: an open descriptor of the file's folder, reached without
    // following links, through which the handler may reach the file; -1
    // otherwise.
    int HandledFolder() const { return handledFolder; }
    // At the same time: the file itself, opened for reading through that
    // folder without following a link, at its start; -1 when it did not
    // open or the way down was not plain.
    int HandledFile() const { return handledFile; }
    // With that file: its status, taken through it on the way down; null
    // when HandledFile() is -1.
    const struct stat* HandledFileStatus() const { return handledFile >= 0 ? &handledStatus : nullptr; }

private:
    int handledFolder = -1;
    int handledFile = -1;
    struct stat handledStatus {};

    struct Frame;
    class Walk;
};

} // namespace Lurn
