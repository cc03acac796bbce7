#pragma once
// The host's channel-definition interface: which data points a channel type
// has, at which index, under which name and with which operations. The host
// has its own library behind it; a plug-in may supply another one.

#include <cstdint>
#include <string>

class IChannelDef {
public:
    virtual ~IChannelDef() = default;

    virtual bool Init(const char* source) = 0;
    virtual bool Refresh() = 0;
    virtual const void* GetChannelDefStructure(const char* typeUrn) = 0;
    virtual void GetChannelDef(const char* typeUrn, std::string& definition) = 0;
    virtual void GetDatapointDef(const char* typeUrn, std::string& definition) = 0;
    virtual void GetValueTypeDef(const char* typeUrn, std::string& definition) = 0;
    // The index of the named data point of the channel type; negative when
    // there is none.
    virtual int GetDataPointIndex(const char* typeUrn, const char* dataPointName) = 0;
    // The operations of the data point at the index: bit 0 read, bit 1 write,
    // bit 2 event; a value above 7 when there are none.
    virtual std::uint8_t GetOperations(const std::string& typeUrn, std::uint16_t index) = 0;
};
