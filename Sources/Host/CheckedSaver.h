#pragma once
// The save hooks as the host's change and save commands call them: every
// call passes to the plug-in, and every call whose answer tells of a
// failure, or that logs an error where the hook has no answer, is kept with
// the change entry that made it, the object and its file, for the report.

#include "HostInterfaces.h"

#include <boost/filesystem/path.hpp>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace Host {

class CheckedSaver final : public Lurn::IProjectSaver {
public:
    CheckedSaver(Lurn::IProjectSaver& saver, boost::filesystem::path activeDirectory)
        : saver(saver), activeDirectory(std::move(activeDirectory))
    {
    }

    // The number of the change entry whose hooks run next; 0 for none.
    void SetEntry(std::size_t number) { entry = number; }
    // A change of the current entry that the device holds and no file
    // keeps, for the report.
    void Warn(const std::string& text) { warnings.push_back({entry, text}); }

    void SaveProjectData() override;
    std::pair<bool, bool> SaveObjectData(const AmoObject* object) override;
    bool DeleteObjectData(const AmoObject* object) override;
    // False without an error is an answer too: no association file had to change.
    bool SaveObjectAssociations(const std::vector<AssociationData>& associations) override;
    std::string GetObjectPath(const AmoObject* object) const override { return saver.GetObjectPath(object); }
    // The object's file relative to the active directory, for messages.
    std::string FileOf(const AmoObject* object) const;

    // Prints every warning and every failure, one line each; true when no
    // hook failed.
    [[nodiscard]] bool Report(std::ostream& err) const;

private:
    struct Line {
        std::size_t entry;
        std::string text;
    };
    // Keeps the failure with the records from the first on of the level or above.
    void Fail(const std::string& what, const AmoObject* object, std::size_t firstRecord, int level);

    Lurn::IProjectSaver& saver;
    const boost::filesystem::path activeDirectory;
    std::size_t entry = 0;
    std::vector<Line> warnings;
    std::vector<Line> failures;
};

} // namespace Host
