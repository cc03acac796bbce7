#include "AmoSequences.h"

#include "Journal.h"

namespace Lurn::ApiConfiguration::Sequences {

bool Set::SetSequence(const Configuration::Statement& statement, AmoDOMPrg& program, bool restartFlag)
{
    (void)platform;
    (void)dom;
    StandIn::Record("Sequences::Set::SetSequence", program.GetName() + ", " + (restartFlag ? "true" : "false"));
    if (!program.acceptSequence)
        return false;
    program.sequence = statement;
    program.restart = restartFlag;
    return true;
}

bool Get::GetSequence(Configuration::Statement& statement, bool& restartFlag, const AmoDOMPrg& program) const
{
    (void)platform;
    (void)dom;
    if (!program.sequence)
        return false;
    statement = *program.sequence;
    restartFlag = program.restart;
    return true;
}

} // namespace Lurn::ApiConfiguration::Sequences
