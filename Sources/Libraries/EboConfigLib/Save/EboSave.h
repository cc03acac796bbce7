#pragma once
// The saver of the project files.

#include "Save/IEboSave.h"

namespace Lurn::Ebo {

class EboSave : public IEboSave {
public:
    explicit EboSave(EboDom dom) : dom(dom) {}

    const EboDom& GetEboDom() const override { return dom; }
    bool SaveFile(const boost::filesystem::path& path) override;
    void SaveCurrentProjectFile() override;
    bool UpdateAssociations(const std::vector<IProjectSaver::AssociationData>& associations) override;
    boost::filesystem::path GetObjectPath(const AmoObject* object) const override;
    bool DeleteObjectData(const AmoObject* object) override;

private:
    EboDom dom;
};

} // namespace Lurn::Ebo
