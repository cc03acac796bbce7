#pragma once
// The file kinds of a project that the saver rewrites, and the rewriter of
// each kind that is built (null for the others).

#include "Save/RewriteFrame.h"

namespace Lurn::Ebo {

enum class RewriterKind {
    None,
    Projects,
    ObjectRefs,
    ChannelViews,
    ProjectParts,
    TypedElements,
    Users,
    Channel,
    GenericComponents,
    DeviceDataPoints,
    InternalDatapoints,
    KnxDatapoints,
    ChannelRef,
    GenericSubComponents,
};

const char* KindName(RewriterKind kind);
// Every file kind has its rewriter; null only for None.
const RewriteDescription* DescriptionOf(RewriterKind kind);

const RewriteDescription& ProjectsDescription();
const RewriteDescription& ProjectPartsDescription();
const RewriteDescription& ObjectRefsDescription();
const RewriteDescription& ChannelViewsDescription();
const RewriteDescription& TypedElementsDescription();
const RewriteDescription& UsersDescription();
const RewriteDescription& GenericComponentsDescription();
const RewriteDescription& GenericSubComponentsDescription();
const RewriteDescription& ChannelRefDescription();
const RewriteDescription& KnxDatapointsDescription();
const RewriteDescription& DeviceDataPointsDescription();
const RewriteDescription& InternalDatapointsDescription();
const RewriteDescription& ChannelDescription();

} // namespace Lurn::Ebo
