// The channel view file's rewriter: the view's entity name, icon, user
// restriction and parameter sets, and the modification time.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "AmoProjectObjects.h"

namespace Lurn::Ebo {

namespace {

// The view's own set, written into conf:FunctionParameters.
struct VisuSet {
    static constexpr const char* name = "Visu";
    static constexpr bool attribute = true;
};

using EntityIdOfChannelView = EntityIdOf<AmoChannelView>;
using ViewIconId = IconIdOf<AmoChannelView>;
using FunctionParameters = OwnParameterSet<VisuSet>;
using ViewParameterSet = ParameterSetEntry<VisuSet>;

// Capitalised, unlike the other flags of the project files.
struct UserRestricted : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoObject* object = stack.Get<const AmoObject*>(1))
            tag.text = static_cast<const AmoChannelView*>(object)->userRestricted ? "True" : "False";
    }
};

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "ChannelViews";
#include "Save/DescRows.h"
#include "EboDesc/ChannelViews.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& ChannelViewsDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
