#include "XmlFileLoader.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {

// Status following links; a missing path is "not found", other failures raise.
fs::file_status Status(const fs::path& path)
{
    return fs::status(path);
}

bool HasExtension(const fs::path& path, std::string_view extension)
{
    const std::string name = path.filename().string();
    if (name == "." || name == "..")
        return false;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    return std::string_view(name).substr(dot) == extension;
}

std::optional<pugi::xml_document> LoadDocument(const fs::path& path)
{
    std::optional<pugi::xml_document> document(std::in_place);
    if (!document->load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto))
        return std::nullopt;
    return document;
}

// Behaviour the three iterator kinds share.
template <class Derived>
class IteratorBase : public IXmlFileLoader::IIterator {
public:
    explicit IteratorBase(const XmlFileLoader* loader) : loader(loader) {}

    std::optional<pugi::xml_document> Load() const override { return LoadDocument(this->Path()); }
    bool IsRegularFile() const override { return fs::is_regular_file(Status(this->Path())); }
    bool IsRegularFileWithExtension(std::string_view extension) const override
    {
        return IsRegularFile() && HasExtension(this->Path(), extension);
    }
    bool Exists() const override { return fs::exists(Status(this->Path())); }
    std::unique_ptr<IXmlFileLoader> Directory(const fs::path& path) const override { return loader->Directory(path); }
    std::unique_ptr<IXmlFileLoader> Directory(const fs::path& path, IXmlFileLoader::IterationType type) const override
    {
        return loader->Directory(path, type);
    }

protected:
    const XmlFileLoader* loader;
};

} // namespace

class XmlFileLoader::SingleFilePath : public IteratorBase<SingleFilePath> {
public:
    SingleFilePath(const XmlFileLoader* loader, fs::path path) : IteratorBase(loader), path(std::move(path)) {}

    const fs::path& Path() const override { return path; }
    IIterator& operator++() override
    {
        path.clear();
        return *this;
    }
    bool operator!=(const IIterator& other) const override
    {
        auto o = dynamic_cast<const SingleFilePath*>(&other);
        return !o || !(path == o->path);
    }

private:
    fs::path path;
};

template <class DirectoryIterator>
class XmlFileLoader::iterator : public IteratorBase<iterator<DirectoryIterator>> {
public:
    iterator(const XmlFileLoader* loader, DirectoryIterator it) : IteratorBase<iterator>(loader), it(std::move(it)) {}

    const fs::path& Path() const override
    {
        if (it == DirectoryIterator())
            return EmptyPath();
        return it->path();
    }
    IXmlFileLoader::IIterator& operator++() override
    {
        ++it;
        return *this;
    }
    bool operator!=(const IXmlFileLoader::IIterator& other) const override
    {
        auto o = dynamic_cast<const iterator*>(&other);
        return !o || it != o->it;
    }

private:
    static const fs::path& EmptyPath()
    {
        static const fs::path empty;
        return empty;
    }

    DirectoryIterator it;
};

bool XmlFileLoader::Exists() const
{
    return fs::exists(Status(directory));
}

bool XmlFileLoader::IsDirectory() const
{
    return fs::is_directory(Status(directory));
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::begin() const
{
    if (type == Recursive)
        return std::make_unique<iterator<fs::recursive_directory_iterator>>(this,
                                                                            fs::recursive_directory_iterator(directory));
    return std::make_unique<iterator<fs::directory_iterator>>(this, fs::directory_iterator(directory));
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::end() const
{
    if (type == Recursive)
        return std::make_unique<iterator<fs::recursive_directory_iterator>>(this, fs::recursive_directory_iterator());
    return std::make_unique<iterator<fs::directory_iterator>>(this, fs::directory_iterator());
}

std::unique_ptr<IXmlFileLoader::IIterator> XmlFileLoader::File(const fs::path& path) const
{
    return std::make_unique<SingleFilePath>(this, path);
}

std::unique_ptr<IXmlFileLoader> XmlFileLoader::Directory(const fs::path& path) const
{
    return Directory(path, Flat);
}

std::unique_ptr<IXmlFileLoader> XmlFileLoader::Directory(const fs::path& path, IterationType iterationType) const
{
    if (!fs::is_directory(Status(path)))
        return nullptr;
    return std::make_unique<XmlFileLoader>(path, iterationType);
}

} // namespace Lurn
