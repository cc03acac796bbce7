#pragma once
// The platform's sequence programs of sequence channels.

class AmoDOM;
class AmoChannel;
class AmoDOMPrg;

namespace Lurn {
class IBasePlatform;

namespace ApiConfiguration::Sequences {

namespace Configuration {
struct Statement; // AmoSequences.h
}

class Set {
public:
    Set(IBasePlatform& platform, AmoDOM& dom) : platform(platform), dom(dom) {}
    // Stores the sequence on the program; false when the platform refuses it.
    bool SetSequence(const Configuration::Statement& statement, AmoDOMPrg& program, bool restart);
    // Clears the sequence program of the channel.
    void ClearChannelSequence(AmoChannel& channel);

private:
    IBasePlatform& platform;
    AmoDOM& dom;
};

class Get {
public:
    Get(IBasePlatform& platform, AmoDOM& dom) : platform(platform), dom(dom) {}
    // The stored sequence; false when the program has none.
    bool GetSequence(Configuration::Statement& statement, bool& restart, const AmoDOMPrg& program) const;

private:
    IBasePlatform& platform;
    AmoDOM& dom;
};

} // namespace ApiConfiguration::Sequences
} // namespace Lurn
