#pragma once
// Test helpers for the data point processors: a file loader that yields
// files in a scripted order (directory listings are not sorted), and one
// channel of the object model with data points of chosen kinds.

#include "StandInFixture.h"
#include "XmlFileLoader.h"

#include "AmoModel.h"
#include "ErrorMessageContainer.h"

#include <boost/filesystem/exception.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Files in the given order. Content std::nullopt is a file that does not
// parse; a file named "THROW" makes advancing onto it raise a file-system error.
class ScriptedLoader : public Lurn::IXmlFileLoader {
public:
    struct Entry {
        std::string name;
        std::optional<std::string> content;
    };

    explicit ScriptedLoader(std::vector<Entry> entries, boost::filesystem::path directory = "/project/dps")
        : entries(std::move(entries)), directory(std::move(directory))
    {
    }

    class Iterator : public IIterator {
    public:
        Iterator(const ScriptedLoader& loader, std::size_t index) : loader(loader), index(index) { Update(); }
        std::optional<pugi::xml_document> Load() const override
        {
            const auto& content = loader.entries[index].content;
            std::optional<pugi::xml_document> document(std::in_place);
            if (!content || !document->load_string(content->c_str()))
                return std::nullopt;
            return document;
        }
        const boost::filesystem::path& Path() const override { return path; }
        bool IsRegularFile() const override { return true; }
        bool IsRegularFileWithExtension(std::string_view extension) const override
        {
            return path.extension().string() == extension;
        }
        bool IsDirectory() const override { return false; }
        bool Exists() const override { return true; }
        std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path&) const override { return nullptr; }
        std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path&, IterationType) const override
        {
            return nullptr;
        }
        IIterator& operator++() override
        {
            ++index;
            Update();
            return *this;
        }
        bool operator!=(const IIterator& other) const override
        {
            return index != static_cast<const Iterator&>(other).index;
        }

    private:
        void Update()
        {
            if (index >= loader.entries.size())
                return;
            if (loader.entries[index].name == "THROW")
                throw boost::filesystem::filesystem_error("cannot read directory", loader.directory,
                                                          boost::system::errc::make_error_code(
                                                              boost::system::errc::io_error));
            path = loader.directory / loader.entries[index].name;
        }
        const ScriptedLoader& loader;
        std::size_t index;
        boost::filesystem::path path;
    };

    bool Exists() const override { return true; }
    bool IsDirectory() const override { return true; }
    const boost::filesystem::path& Path() const override { return directory; }
    std::unique_ptr<IIterator> begin() const override { return std::make_unique<Iterator>(*this, 0); }
    std::unique_ptr<IIterator> end() const override { return std::make_unique<Iterator>(*this, entries.size()); }
    std::unique_ptr<IIterator> File(const boost::filesystem::path&) const override { return nullptr; }
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path&) const override { return nullptr; }
    std::unique_ptr<IXmlFileLoader> Directory(const boost::filesystem::path&, IterationType) const override
    {
        return nullptr;
    }

private:
    std::vector<Entry> entries;
    boost::filesystem::path directory;
};

// A data point file: the root element around the given children.
inline std::string DataPointFile(const std::string& root, const std::string& children)
{
    return "<" + root + " xmlns:conf=\"urn:test\">" + children + "</" + root + ">";
}

// An element with the text; the name carries its prefix ("conf:LogicalName").
inline std::string TextElement(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

class DataPointTest : public StandInTest {
protected:
    // Adds a data point of type T to the channel.
    template <class T>
    std::shared_ptr<T> Add(const std::string& name)
    {
        auto dataPoint = dom.Create<T>(AMO_INVALID_ID, name);
        channel->DataPoints().Add(*dataPoint);
        return dataPoint;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : messages.Entries())
            texts.push_back(entry.text);
        return texts;
    }

    // Object ids that the platform applied a record to, in order.
    static std::vector<std::string> Applied(std::string_view call)
    {
        std::vector<std::string> applied;
        for (const auto& entry : StandIn::Journal::Instance().Calls(call))
            applied.push_back(entry.args);
        return applied;
    }

    AmoDOM dom;
    std::shared_ptr<AmoChannel> channel = dom.Create<AmoChannel>(AMO_INVALID_ID, "Light");
    Lurn::ErrorMessageContainer messages;
};

} // namespace TestSupport
