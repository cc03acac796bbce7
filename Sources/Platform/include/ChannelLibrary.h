#pragma once
// The host's own channel-definition library, as the stand-in knows it: per
// channel type URN the names of its data points, each at the index of its
// position, with every operation (read, write, event). The device stack
// fills it from the channels it describes.

#include "IChannelDef.h"

#include <map>
#include <string>
#include <vector>

namespace StandIn {

class ChannelLibrary : public IChannelDef {
public:
    // Defines the type with these data point names; the first definition of
    // a type stays.
    void Define(const std::string& typeUrn, std::vector<std::string> dataPointNames);
    bool Empty() const { return types.empty(); }

    bool Init(const char*) override { return true; }
    bool Refresh() override { return true; }
    const void* GetChannelDefStructure(const char*) override { return nullptr; }
    void GetChannelDef(const char*, std::string&) override {}
    void GetDatapointDef(const char*, std::string&) override {}
    void GetValueTypeDef(const char*, std::string&) override {}
    int GetDataPointIndex(const char* typeUrn, const char* dataPointName) override;
    std::uint8_t GetOperations(const std::string& typeUrn, std::uint16_t index) override;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> types;
};

} // namespace StandIn
