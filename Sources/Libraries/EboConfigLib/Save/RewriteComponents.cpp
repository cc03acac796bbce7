// The rewriters of a generic component's files: the generic component, its
// sub-components and its channel references. Each writes back the object's
// parameters; the channel reference its flags, the generic component its
// configuration change tracking.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "AmoProjectObjects.h"

namespace Lurn::Ebo {

namespace {

struct ComponentSet {
    static constexpr const char* name = "Component";
    static constexpr bool attribute = false;
};

using EntityIdOfComponent = EntityIdOf<AmoComponent>;
using EntityIdOfChannelRef = EntityIdOf<AmoChannelRef>;
using OwnComponentSet = OwnParameterSet<ComponentSet>;
using ComponentSetEntry = ParameterSetEntry<ComponentSet>;
using ChannelSetEntry = ParameterSetEntry<ChannelSet>;

using Tracking = AmoComponent::ConfigurationChangeTracking;

// conf:ConfigurationChangeTracking (a child of the root): pushes the
// component's record, which it may lack.
struct ChangeTracking {
    using Variables = Vars<std::shared_ptr<const Tracking>>;
    static constexpr std::size_t reads = 2; // the record, the object slot
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
    {
        if (const auto* component = dynamic_cast<const AmoComponent*>(stack.Get<const AmoObject*>(2)))
            stack.Get<std::shared_ptr<const Tracking>>(1) = component->changeTracking;
    }
};

// One text of the record; empty when the component has none, unchanged
// without an object.
template <std::string Tracking::*Field>
struct TrackedText : Reads<2> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (!stack.Get<const AmoObject*>(2))
            return;
        const auto& record = stack.Get<std::shared_ptr<const Tracking>>(1);
        tag.text = record ? (*record).*Field : std::string();
    }
};
using TrackedChangeId = TrackedText<&Tracking::changeId>;
using TrackedState = TrackedText<&Tracking::state>;
using TrackedTimestamp = TrackedText<&Tracking::timestamp>;
using TrackedSuccessId = TrackedText<&Tracking::successConfigurationId>;

RewriteDescription BuildGenericComponents()
{
    RewriteDescription d;
    d.kind = "GenericComponents";
#include "Save/DescRows.h"
#include "EboDesc/GenericComponents.def"
#include "Save/DescRowsEnd.h"
    return d;
}

RewriteDescription BuildGenericSubComponents()
{
    RewriteDescription d;
    d.kind = "GenericSubComponents";
#include "Save/DescRows.h"
#include "EboDesc/GenericSubComponents.def"
#include "Save/DescRowsEnd.h"
    return d;
}

RewriteDescription BuildChannelRef()
{
    RewriteDescription d;
    d.kind = "ChannelRef";
#include "Save/DescRows.h"
#include "EboDesc/ChannelRef.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& GenericComponentsDescription()
{
    static const RewriteDescription description = BuildGenericComponents();
    return description;
}

const RewriteDescription& GenericSubComponentsDescription()
{
    static const RewriteDescription description = BuildGenericSubComponents();
    return description;
}

const RewriteDescription& ChannelRefDescription()
{
    static const RewriteDescription description = BuildChannelRef();
    return description;
}

} // namespace Lurn::Ebo
