#pragma once
// Association files: each association of two objects is kept twice, as two
// small XML files with one uid, one in a folder inside each object's folder.
// The kinds, their folders, the device's byte format of a file, and the
// worker that writes, removes and brings them in line with the object model.

#include "Save/DomWorker.h"

#include "HostInterfaces.h"
#include "UserManager.h"

#include <boost/filesystem/path.hpp>
#include <pugixml.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AmoUser;

namespace Lurn::Ebo {

class RemovalPlan;

struct AssociationKind {
    unsigned kind = 0; // 0: none
    std::uint32_t owningType = 0;
    std::string uaid;
    std::string folder;      // inside the owning object's folder
    std::string otherFolder; // inside the other object's folder
};

// The twelve kinds, in table order.
const std::vector<AssociationKind>& AssociationKinds();

// The kind that an association record names; kind 0 when it names none.
AssociationKind GetAssociationKind(const IProjectSaver::AssociationData& record);

// The association files in a folder (at every depth when recursive),
// listed before any of them is removed.
std::vector<boost::filesystem::path> AssociationFilesIn(const boost::filesystem::path& dir, bool recursive);
// Parses one association file; false, reported under the caller's method,
// when it does not parse.
[[nodiscard]] bool LoadAssociationFile(const boost::filesystem::path& path, pugi::xml_document& document,
                                       const Reporter& report);

// One end: the object's path without extension, its category, its sort index.
struct AssociationEnd {
    std::string href;
    std::string cat;
    std::string sortindex;
};

// The category of an object in an association file ("" for other kinds).
std::string AssociationCat(const AmoObject& object);

struct AssociationFile {
    AssociationFile(const std::string& folder, std::string uaid, std::string uid, AssociationEnd first,
                    AssociationEnd second);

    // The file's bytes: no declaration, the namespace URI in xmlns,
    // two-space indented ends, no final line feed.
    std::string Text(const std::string& namespaceUri) const;

    AssociationEnd first;
    AssociationEnd second;
    std::string uaid;
    std::string uid;
    std::string selfurl; // first.href + "/" + folder + "/$" + uid
};

// Runs one saver call's association work; keeps the users it has read.
class AssociationWorker : public DomWorker {
public:
    using DomWorker::DomWorker;

    // Writes the file into root / first.href / folder. False (logged) when
    // that lies outside the configuration directory or cannot be written.
    [[nodiscard]] bool WriteAssociationFile(const AssociationFile& file) const;
    // Writes both files of a new association; when the second fails the
    // first is removed again, so no half pair stays.
    [[nodiscard]] bool WriteAssociation(const AssociationKind& kind, const AmoObject& object, const AmoObject& target,
                                        const std::string& sortIndex) const;
    // The first association file in one folder naming uid in an end, and
    // every file there that does not parse; files already planned for
    // removal are passed over, as if they were gone.
    std::vector<boost::filesystem::path> AssociationsByUidAt(const boost::filesystem::path& dir, const std::string& uid,
                                                             const RemovalPlan* planned = nullptr) const;
    // Removes the files that AssociationsByUidAt names.
    void DeleteAssociationByUidAt(const boost::filesystem::path& dir, const std::string& uid) const;
    // Plans the removal of every association file below the object's
    // folder, each with its twin in the other object's folder.
    void PlanAssociationRemoval(const AmoObject& object, const boost::filesystem::path& dir, RemovalPlan& plan) const;
    // Removes every association file below the object's folder, each with
    // its twin in the other object's folder, or none when one of them
    // cannot be removed. False then, and when the object has a GUID but
    // neither folder nor file.
    [[nodiscard]] bool DeleteAllAssociations(const AmoObject& object) const;
    // Brings the association files of one record's kind in line with the
    // object model. True when a file was written or removed.
    [[nodiscard]] bool UpdateAssociations(const IProjectSaver::AssociationData& record);

private:
    struct RequiredTarget {
        std::shared_ptr<const AmoObject> target;
        std::string sortIndex;
    };
    std::vector<RequiredTarget> RequiredTargets(const AssociationKind& kind,
                                                const IProjectSaver::AssociationData& record);
    const std::vector<std::pair<Auth::User, std::shared_ptr<AmoUser>>>& Users();

    std::vector<std::pair<Auth::User, std::shared_ptr<AmoUser>>> users;
    bool usersRead = false;
};

} // namespace Lurn::Ebo
