#pragma once
// The object files of one folder listing, in the order of their names, each
// knowing whether the listing holds its object folder: most objects have
// none, and then a lookup of that folder or of one below it is answered
// without asking the file system, which would answer the same; and a listed
// file whose document the walk read already, so that it is not read again.

#include "Loader/AssociationFiles.h"
#include "XmlFileLoader.h"

#include <algorithm>
#include <boost/filesystem/path.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lurn::Walk {

// A folder's regular ".xml" files in the order of their names, and the
// names of its other entries (folders, links, anything else). The paths
// share the folder, so their texts sort as their names do (and as path's
// element-wise order, which costs several times more).
struct FolderListing {
    std::vector<boost::filesystem::path> files;
    std::vector<std::string> others;

    [[nodiscard]] bool HoldsOther(std::string_view name) const
    {
        return std::binary_search(others.begin(), others.end(), name, std::less<>());
    }
};

inline FolderListing ListFolder(const IXmlFileLoader& folder)
{
    FolderListing listing;
    for (auto it = folder.begin(), last = folder.end(); *it != *last; ++*it) {
        if (it->IsRegularFileWithExtension(".xml"))
            listing.files.push_back(it->Path());
        else
            listing.others.push_back(it->Path().filename().string());
    }
    std::sort(listing.files.begin(), listing.files.end(),
              [](const auto& a, const auto& b) { return a.native() < b.native(); });
    std::sort(listing.others.begin(), listing.others.end());
    return listing;
}

// One file that hands every call to its own iterator; the kinds below
// answer some of them themselves.
class ForwardedFile : public IXmlFileLoader::IIterator {
public:
    explicit ForwardedFile(std::unique_ptr<IXmlFileLoader::IIterator> file) : file(std::move(file)) {}

    std::optional<pugi::xml_document> Load() const override { return file->Load(); }
    const boost::filesystem::path& Path() const override { return file->Path(); }
    [[nodiscard]] bool IsRegularFile() const override { return file->IsRegularFile(); }
    [[nodiscard]] bool IsRegularFileWithExtension(std::string_view extension) const override
    {
        return file->IsRegularFileWithExtension(extension);
    }
    [[nodiscard]] bool IsDirectory() const override { return file->IsDirectory(); }
    [[nodiscard]] bool Exists() const override { return file->Exists(); }
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path) const override
    {
        return file->Directory(path);
    }
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path,
                                              IXmlFileLoader::IterationType type) const override
    {
        return file->Directory(path, type);
    }
    IIterator& operator++() override
    {
        ++*file;
        return *this;
    }
    bool operator!=(const IIterator& other) const override { return *file != other; }

protected:
    std::unique_ptr<IXmlFileLoader::IIterator> file;
};

// One file of a listing. Its object folder is its path without ".xml"; when
// the listing holds no entry of that name, a lookup of that folder or below
// it finds nothing (the file system would give "not found" too), and every
// other call goes to the file's own iterator.
class ListedFile final : public ForwardedFile {
public:
    ListedFile(std::unique_ptr<IXmlFileLoader::IIterator> file, const FolderListing& listing)
        : ForwardedFile(std::move(file))
    {
        std::string folder = GetAppropriateDirectoryPath(this->file->Path()).native();
        const std::size_t slash = folder.rfind('/');
        const std::string_view name = std::string_view(folder).substr(slash == std::string::npos ? 0 : slash + 1);
        if (!name.empty() && name != "." && name != ".." && !listing.HoldsOther(name))
            absentFolder = std::move(folder);
    }

    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path) const override
    {
        return InAbsentFolder(path) ? nullptr : file->Directory(path);
    }
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path,
                                              IXmlFileLoader::IterationType type) const override
    {
        return InAbsentFolder(path) ? nullptr : file->Directory(path, type);
    }

private:
    // The absent object folder itself, or a path below it.
    bool InAbsentFolder(const boost::filesystem::path& path) const
    {
        const std::string_view asked = path.native();
        return !absentFolder.empty() && asked.substr(0, absentFolder.size()) == absentFolder &&
               (asked.size() == absentFolder.size() || asked[absentFolder.size()] == '/');
    }

    std::string absentFolder;
};

// A file whose document was read already: the first Load gives that
// document instead of reading the file again; every other call, and a
// later Load, goes to the file's own iterator.
class LoadedFile final : public ForwardedFile {
public:
    LoadedFile(std::unique_ptr<IXmlFileLoader::IIterator> file, std::optional<pugi::xml_document> document)
        : ForwardedFile(std::move(file)), document(std::move(document))
    {
    }

    std::optional<pugi::xml_document> Load() const override
    {
        if (!document)
            return file->Load();
        return std::exchange(document, std::nullopt);
    }

private:
    mutable std::optional<pugi::xml_document> document;
};

} // namespace Lurn::Walk
