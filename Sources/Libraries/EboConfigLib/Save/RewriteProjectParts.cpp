// The project part file's rewriter: the settings that the device keeps as
// metadata of the project part, and the modification time.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

namespace Lurn::Ebo {

namespace {

using EntityIdOfProjectPart = EntityIdOf<AmoProjectPart>;

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "ProjectParts";
#include "Save/DescRows.h"
#include "EboDesc/ProjectParts.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& ProjectPartsDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
