// The object reference file's rewriter: the KNX integration of the
// referenced value and the modification time.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "AmoProjectObjects.h"

namespace Lurn::Ebo {

namespace {

using EntityIdOfObjectRef = EntityIdWithKnx<AmoObjectRef>;

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "ObjectRefs";
#include "Save/DescRows.h"
#include "EboDesc/ObjectRefs.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& ObjectRefsDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
