#pragma once
// The local backup of an imported project: a zip archive of the
// configuration directory and an info file in the backup store, both under
// the base64 encoding of their names.

#include <filesystem>

namespace Lurn {

class EboProjectBackup {
public:
    static constexpr const char* archiveName = "cHJvamVjdDEuZWJv"; // "project1.ebo"
    static constexpr const char* infoName = "aW5mby54bWw=";      // "info.xml"

    // True when the store holds the archive.
    [[nodiscard]] static bool CheckProjectBackupExists();
    // Unpacks the stored archive into target (created when missing).
    [[nodiscard]] static bool RestoreLocalBackup(const std::filesystem::path& target);
    // Stores projectDirectory as the backup, replacing the previous one.
    [[nodiscard]] static bool CreateLocalBackup(const std::filesystem::path& projectDirectory);
};

} // namespace Lurn
