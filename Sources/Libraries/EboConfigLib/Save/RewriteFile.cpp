/*
 * Rewrites one project file by running a table-driven XML writer over the file's content and the
 * object model. RewriteFile opens the file through a FileUpdater, lets a Rewriter parse the
 * content and write into the updater's output, and has the updater finish only after a full parse.
 * DescriptionOf maps a file kind to its tables, and RewriteDescriptions collects those tables for
 * callers that need them all.
 */
#include "Save/RewriteKinds.h"

#include "FileUpdater.h"
#include "PathText.h"

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

// The rewriter of one file kind, over that kind's tables.
class Rewriter final : public RewriterBase {
public:
    // Both the description and the object model are held by reference, so they must outlive the
    // rewriter.
    Rewriter(const RewriteDescription& kind, std::ostream& output, const EboDom& dom)
        : RewriterBase(output, dom), kind(kind)
    {
    }
    RewriteTables GetTables() const override { return {&kind.transitions, &kind.childOrder, &kind.childCounts}; }
    // Handlers take an XmlWriter and the binders cast it back to RewriterBase without a check.
    // Passing *this keeps that cast valid.
    void Invoke(Handler handler, ArgumentStack& stack, WritableTag& tag) override { handler(*this, stack, tag); }

private:
    const RewriteDescription& kind;
};

} // namespace

const char* KindName(RewriterKind kind)
{
    switch (kind) {
    case RewriterKind::None: return "None";
    case RewriterKind::Projects: return "Projects";
    case RewriterKind::ObjectRefs: return "ObjectRefs";
    case RewriterKind::ChannelViews: return "ChannelViews";
    case RewriterKind::ProjectParts: return "ProjectParts";
    case RewriterKind::TypedElements: return "TypedElements";
    case RewriterKind::Users: return "Users";
    case RewriterKind::Channel: return "Channel";
    case RewriterKind::GenericComponents: return "GenericComponents";
    case RewriterKind::DeviceDataPoints: return "DeviceDataPoints";
    case RewriterKind::InternalDatapoints: return "InternalDatapoints";
    case RewriterKind::KnxDatapoints: return "KnxDatapoints";
    case RewriterKind::ChannelRef: return "ChannelRef";
    case RewriterKind::GenericSubComponents: return "GenericSubComponents";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "";
}

const RewriteDescription* DescriptionOf(RewriterKind kind)
{
    switch (kind) {
    case RewriterKind::Projects: return &ProjectsDescription();
    case RewriterKind::ProjectParts: return &ProjectPartsDescription();
    case RewriterKind::ObjectRefs: return &ObjectRefsDescription();
    case RewriterKind::ChannelViews: return &ChannelViewsDescription();
    case RewriterKind::TypedElements: return &TypedElementsDescription();
    case RewriterKind::Users: return &UsersDescription();
    case RewriterKind::GenericComponents: return &GenericComponentsDescription();
    case RewriterKind::GenericSubComponents: return &GenericSubComponentsDescription();
    case RewriterKind::ChannelRef: return &ChannelRefDescription();
    case RewriterKind::KnxDatapoints: return &KnxDatapointsDescription();
    case RewriterKind::DeviceDataPoints: return &DeviceDataPointsDescription();
    case RewriterKind::InternalDatapoints: return &InternalDatapointsDescription();
    case RewriterKind::Channel: return &ChannelDescription();
    default: return nullptr;
    }
}

const std::vector<const RewriteDescription*>& RewriteDescriptions()
{
    static const std::vector<const RewriteDescription*> all = [] {
        std::vector<const RewriteDescription*> list;
        // Walks the enumerators by number, from Projects (1) to GenericSubComponents (13). A kind
        // added after GenericSubComponents is missed unless this bound moves with it.
        for (int k = static_cast<int>(RewriterKind::Projects); k <= static_cast<int>(RewriterKind::GenericSubComponents); ++k)
            if (const auto* description = DescriptionOf(static_cast<RewriterKind>(k)))
                list.push_back(description);
        return list;
    }();
    return all;
}

bool RewriteFile(const RewriteDescription& kind, const fs::path& path, const EboDom& dom, int folder, int file,
                 const struct stat* status)
{
    const Reporter report(__func__);
    // Declared before the rewriter, which writes into updater.output and so must be destroyed
    // first.
    FileUpdater updater(folder, file, path, status);
    Rewriter rewriter(kind, updater.output, dom);
    std::string* const content = updater.Content();
    if (!content || !rewriter.Rewrite(*content)) {
        report.Log(LogLevel::Error, "Project file does not parse, left unchanged: " + Quoted(path));
        return false;
    }
    // Reached only after a complete parse. On the earlier return Finish is never called, so
    // half-written output does not replace the file.
    if (!updater.Finish()) {
        report.Log(LogLevel::Error, "Project file could not be rewritten, left unchanged: " + Quoted(path));
        return false;
    }
    return true;
}

} // namespace Lurn::Ebo
