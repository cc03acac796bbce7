#pragma once
// A directory of project files, and one file of it, yielding a parsed XML
// document or nothing. Callers walk begin() to end(), skip entries for which
// IsRegularFileWithExtension(".xml") is false, and advance with ++.
//
// An entry of a listing takes its type from the listing where the file
// system gives it; the name is checked first, so a file of another kind
// costs no lookup at all. Load reads the file once. Symbolic links are not
// followed: a link is neither a file nor a directory, a loader on one lists
// nothing, and each one met is recorded in the log.
// What lies below a folder that a loader or a listing holds open is opened
// relative to that folder, so that the lookup does not start at the root.
// A listing reads its folder whole when it starts: an entry's Directory on
// a name in that folder which the listing lacks gives none with no lookup.

#include <boost/filesystem/path.hpp>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace Lurn {

namespace Detail {
class OpenFolder;
class FolderNames;
}

class IXmlFileLoader {
public:
    // 1: every entry below the directory, depth first; anything else: the
    // directory's own entries only.
    enum IterationType : int { Flat = 0, Recursive = 1 };

    class IIterator {
    public:
        virtual ~IIterator() = default;
        // The parsed file; empty when it is missing, unreadable or malformed.
        virtual std::optional<pugi::xml_document> Load() const = 0;
        virtual const boost::filesystem::path& Path() const = 0;
        [[nodiscard]] virtual bool IsRegularFile() const = 0;
        [[nodiscard]] virtual bool IsRegularFileWithExtension(std::string_view extension) const = 0;
        // A directory (not a link to one).
        [[nodiscard]] virtual bool IsDirectory() const = 0;
        [[nodiscard]] virtual bool Exists() const = 0;
        // A loader on the path when it is a directory, otherwise none; on the
        // entry's own path the listing's type is used.
        virtual std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path) const = 0;
        virtual std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path,
                                                          IterationType type) const = 0;
        virtual IIterator& operator++() = 0;
        virtual bool operator!=(const IIterator& other) const = 0;
    };

    virtual ~IXmlFileLoader() = default;
    [[nodiscard]] virtual bool Exists() const = 0;
    [[nodiscard]] virtual bool IsDirectory() const = 0;
    virtual const boost::filesystem::path& Path() const = 0;
    virtual std::unique_ptr<IIterator> begin() const = 0;
    virtual std::unique_ptr<IIterator> end() const = 0;
    // An iterator on one file; the path is used unchanged.
    virtual std::unique_ptr<IIterator> File(const boost::filesystem::path& path) const = 0;
    // A loader on the path when it is a directory, otherwise none.
    virtual std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path) const = 0;
    virtual std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path,
                                                      IterationType type) const = 0;
    // Reads the folder's entries now, recording nothing, and lets go of the
    // open folder: the first listing gives those entries (recording links as
    // it reaches them) without reading the folder again, its files opened
    // relative to the folder this one was opened in; what else lies below
    // is looked up by path. A loader that cannot read ahead lists as before.
    virtual void ReadAhead() const {}
    // Tells the loader that several names below its folder will be looked
    // up: the first lookup reads the folder's names, which then answer the
    // others (a folder asked for one name is better served by its lookup).
    virtual void ExpectLookups() const {}
    // The folder's path with every link on it resolved, as canonical gives
    // it; raises as canonical does.
    virtual std::string CanonicalPath() const;
};

class XmlFileLoader : public IXmlFileLoader {
public:
    explicit XmlFileLoader(boost::filesystem::path directory, IterationType type = Flat)
        : directory(std::move(directory)), type(type)
    {
    }

    [[nodiscard]] bool Exists() const override;
    [[nodiscard]] bool IsDirectory() const override;
    const boost::filesystem::path& Path() const override { return directory; }
    std::unique_ptr<IIterator> begin() const override;
    std::unique_ptr<IIterator> end() const override;
    std::unique_ptr<IIterator> File(const boost::filesystem::path& path) const override;
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path) const override;
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path& path, IterationType type) const override;
    void ReadAhead() const override;
    void ExpectLookups() const override;
    std::string CanonicalPath() const override;

    class SingleFilePath;
    template <class DirectoryIterator>
    class iterator;

private:
    // A flat loader on the folder `name` in the open folder `at` (none: the
    // working directory), which is `path`; none when it is no folder.
    static std::unique_ptr<IXmlFileLoader> FlatLoader(const std::shared_ptr<Detail::OpenFolder>& at, const char* name,
                                                      const boost::filesystem::path& path);
    // The type that a listing of the held folder gives its entry `name`;
    // DT_UNKNOWN when the listing does not tell.
    unsigned char ListedType(const char* name) const;

    boost::filesystem::path directory;
    IterationType type;
    // The folder that Directory opened: the first listing reads it, and
    // Directory and File's iterators open what lies below it relative to it.
    mutable std::shared_ptr<Detail::OpenFolder> held;
    mutable bool listed = false;
    // The held folder's names, read at the second lookup of a name in it
    // (one lookup costs less than a listing), or at the first one after
    // ExpectLookups: a folder asked for several optional subfolders is read
    // once instead of each being opened; the first listing takes them when
    // they are whole.
    mutable int lookups = 0;
    mutable std::shared_ptr<const Detail::FolderNames> names;
    // The open folder that Directory opened this one in, and where the part
    // of the path below it starts: after ReadAhead let go of the held folder,
    // the listed files are opened relative to it.
    std::shared_ptr<Detail::OpenFolder> parent;
    std::size_t belowParent = 0;
};

// Walks every regular ".xml" entry of a loader in its order; the visitor
// gets the iterator and returns false to stop. Returns false when stopped.
template <class Visitor>
bool ForEachXmlFile(const IXmlFileLoader& loader, Visitor&& visit)
{
    auto it = loader.begin();
    auto last = loader.end();
    for (; *it != *last; ++*it) {
        if (!it->IsRegularFileWithExtension(".xml"))
            continue;
        if (!visit(*it))
            return false;
    }
    return true;
}

} // namespace Lurn
