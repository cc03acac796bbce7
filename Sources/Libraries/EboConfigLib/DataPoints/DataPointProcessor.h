#pragma once
// Reads the children of one data point element (conf:KnxDataPoint or
// conf:InternalDataPoint) into the platform's data point record, and
// parses KNX datapoint-type texts.

#include "Core/IdMaps.h"
#include "Core/Processor.h"
#include "XmlFileLoader.h"

#include "ConfigServiceClient.h"
#include "KnxTypes.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace Lurn {

class DataPointProcessor : public Processor {
public:
    explicit DataPointProcessor(ErrorMessageContainer& messages) : Processor(messages) {}

    // True only when the platform parses the text and its main number is
    // not 0. A parsed type is copied into `type` in either case; a text the
    // platform rejects leaves it unchanged. Reports nothing.
    [[nodiscard]] static bool ParseDpt(const std::string& text, KNXDPT& type);

    // Reads the element's children into the record; true when the element
    // is acceptable. A null element yields true and leaves the record alone.
    [[nodiscard]] bool ReadDataPoint(const pugi::xml_node& element, ConfigServiceClient::SrvcDataPoint& record);

    // Reports that the named element has an unacceptable text.
    void AddInvalidValueErrorMessage(std::string_view element, std::string_view text);

protected:
    // The opening of a data point file: loads it ("Failed to load XML file:
    // <name>"), takes the root element (else "<name>" + `emptyText`) and
    // reads the data point (else "<name>" + `invalidText`); false after the
    // message.
    [[nodiscard]] bool ReadDataPointFile(const IXmlFileLoader::IIterator& file, const char* root, const char* emptyText,
                                         const char* invalidText, ConfigServiceClient::SrvcDataPoint& record,
                                         const Reporter& report);

    // Records the data point of a file: its GUID with the data point's DOM id
    // in the id map and the data point below its channel, in the maps there
    // are. With the load's file record, false after the report when another
    // object file gave the GUID to another object.
    [[nodiscard]] bool RecordDataPoint(const boost::filesystem::path& file, const std::string& guid,
                                       std::uint32_t dataPoint, std::uint32_t channel, GuidIdBimap* ids,
                                       ParentChildBimap* parents, GuidFiles* files, const Reporter& report);

private:
    // The listener group addresses of one conf:ListenerGroupAddresses element.
    void ReadListenerGroupAddresses(const pugi::xml_node& element, ConfigServiceClient::SrvcDataPoint& record);
};

} // namespace Lurn
