#pragma once
// The saver of the project files: rewrites files along the project's
// layout, answers where an object's file lies, keeps the association files
// in step and removes a deleted object's files. Every save of the project
// file renews the commissioning GUID, so that the next export sends the
// changed project.

#include "Save/DomWorker.h"
#include "Save/ProjectRootFolder.h"
#include "Core/IEboSave.h"

namespace Lurn::Ebo {

class EboSave : public IEboSave {
public:
    explicit EboSave(EboDom dom) : dom(dom), worker(this->dom), rootFolder(this->dom) {}
    EboSave(const EboSave&) = delete;
    EboSave& operator=(const EboSave&) = delete;

    const EboDom& GetEboDom() const override { return dom; }
    // An empty path rewrites every file of a rewritten kind. False when a
    // file did not parse or could not be replaced, or the path lies outside
    // the configuration directory or off its layout.
    [[nodiscard]] bool SaveFile(const boost::filesystem::path& path) override;
    void SaveCurrentProjectFile() override;
    [[nodiscard]] bool UpdateAssociations(const std::vector<IProjectSaver::AssociationData>& associations) override;
    boost::filesystem::path GetObjectPath(const AmoObject* object) const override;
    [[nodiscard]] bool DeleteObjectData(const AmoObject* object) override;

private:
    EboDom dom;
    DomWorker worker;
    ProjectRootFolder rootFolder;
};

} // namespace Lurn::Ebo
