#pragma once
// Builds archives in memory with libarchive's writer, hostile ones included,
// for tests of the extractor and of its users, and reads archives back.

#include <archive.h>
#include <archive_entry.h>
#include <boost/filesystem/path.hpp>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TestArchive {

enum class Format { Zip, TarGz, Tar };
enum class Kind { File, Directory, Symlink, HardLink, CharDevice, BlockDevice, Fifo };

struct Entry {
    Entry(std::string name, std::string content = {}, Kind kind = Kind::File, std::string link = {})
        : name(std::move(name)), content(std::move(content)), kind(kind), link(std::move(link))
    {
    }
    std::string name;
    std::string content;
    Kind kind;
    std::string link; // target of a symbolic or hard link
};

using Bytes = std::vector<unsigned char>;

inline Bytes Build(Format format, const std::vector<Entry>& entries)
{
    Bytes out;
    archive* a = archive_write_new();
    if (format == Format::Zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        if (format == Format::TarGz)
            archive_write_add_filter_gzip(a);
    }
    auto append = [](archive*, void* data, const void* buffer, size_t size) -> la_ssize_t {
        auto* bytes = static_cast<Bytes*>(data);
        const auto* begin = static_cast<const unsigned char*>(buffer);
        bytes->insert(bytes->end(), begin, begin + size);
        return static_cast<la_ssize_t>(size);
    };
    archive_write_set_bytes_in_last_block(a, 1); // no padding: truncation cuts real data
    if (archive_write_open(a, &out, nullptr, append, nullptr) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, 0644);
        switch (e.kind) {
        case Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            break;
        case Kind::Directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.link.c_str());
            break;
        case Kind::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.link.c_str());
            break;
        case Kind::CharDevice:
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_rdev(entry, 0x0103); // like /dev/null
            break;
        case Kind::BlockDevice:
            archive_entry_set_filetype(entry, AE_IFBLK);
            archive_entry_set_rdev(entry, 0x0800);
            break;
        case Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        if (archive_write_header(a, entry) < ARCHIVE_WARN)
            throw std::runtime_error(std::string("archive entry ") + e.name + ": " + archive_error_string(a));
        if (e.kind == Kind::File && !e.content.empty())
            archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// The entries of a zip, tar.gz or tar archive: names, kinds, link targets
// and the content of files.
inline std::vector<Entry> Read(const std::string& bytes)
{
    std::vector<Entry> entries;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_filter_gzip(a);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        const std::string error = archive_error_string(a);
        archive_read_free(a);
        throw std::runtime_error(error);
    }
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        const auto type = archive_entry_filetype(entry);
        const Kind kind = type == AE_IFLNK ? Kind::Symlink : type == AE_IFDIR ? Kind::Directory : Kind::File;
        std::string content;
        char buffer[4096];
        for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<std::size_t>(n));
        const char* link = archive_entry_symlink(entry);
        entries.emplace_back(archive_entry_pathname(entry), content, kind, link ? link : "");
    }
    archive_read_free(a);
    return entries;
}

inline void Save(const boost::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream stream(file.string(), std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace TestArchive
