#include "Sequences.h"

#include "AmoModel.h"
#include "AmoSequences.h"
#include "Journal.h"

namespace Lurn::ApiConfiguration::Sequences {

void Set::ClearChannelSequence(AmoChannel& channel)
{
    StandIn::Record("Sequences::Set::ClearChannelSequence", channel.GetName());
    if (auto program = channel.DataPoints().GetObjectAt_ptr<AmoDOMPrg>(0)) {
        program->sequence.reset();
        program->restart = false;
    }
    (void)platform;
    (void)dom;
}

} // namespace Lurn::ApiConfiguration::Sequences
