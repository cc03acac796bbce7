#pragma once
// The project settings of a configuration directory: the commissioning GUID
// in "eboproject.vak". The GUID changes whenever the device changes the
// project, so that an export sends the project only after a change.

#include <boost/filesystem/path.hpp>
#include <mutex>
#include <string>

namespace Lurn {

class EboProjectSettings {
public:
    static constexpr const char* fileName = "eboproject.vak";

    // Reads the settings of the directory; a missing file is no error and
    // leaves the GUID as it is.
    [[nodiscard]] bool Load(const boost::filesystem::path& directory);
    // Writes the settings file of the directory last given to Load.
    [[nodiscard]] bool Save() const;
    // Draws a new random GUID (nothing is written).
    void UpdateCommissioningGuid();
    // Empties the GUID (nothing is written).
    void ResetCommissioningGuid();
    std::string GetCommissioningGuid() const;
    boost::filesystem::path GetProjectDirectory() const;

    // A random version-4 UUID in lower-case text.
    static std::string NewGuid();

private:
    mutable std::mutex mutex;
    boost::filesystem::path projectDirectory;
    std::string commissioningGuid;
};

} // namespace Lurn
