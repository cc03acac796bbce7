#pragma once
// The host's archive extractor: unpacks a zip, tar.gz or tar archive (the
// format is found from the content) into one target directory, from a file
// or from data streamed in chunks.
//
// Archives come from outside, so every entry is checked before anything is
// written: absolute names, ".." components, control characters in names,
// symbolic and hard links, devices, FIFOs and other special entries refuse
// the whole archive, as do archives past the size and file-count limits. A truncated or
// corrupt archive is refused too. Entries are written below the target only,
// never through a link that is already there, and owner-only (folders 0700,
// files 0600, or 0700 when the entry is executable).

#include <boost/filesystem/path.hpp>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Lurn {

class ArchivePipe {
public:
    struct Limits {
        std::uint64_t maxTotalBytes = 512ull << 20; // uncompressed bytes of all entries
        std::uint64_t maxFiles = 200000; // file entries; folders are not counted
        std::uint64_t maxFolders = 200000; // folder entries, counted apart
        std::uint64_t maxArchiveBytes = 512ull << 20; // streamed (compressed) bytes
    };
    // Process-wide limits for every extraction.
    static Limits GetLimits();
    static void SetLimits(const Limits& limits);

    explicit ArchivePipe(std::string target);
    // Removes the spool of streamed data.
    ~ArchivePipe();
    ArchivePipe(const ArchivePipe&) = delete;
    ArchivePipe& operator=(const ArchivePipe&) = delete;

    // Appends a chunk of a streamed archive. The data is spooled to the file
    // target + ".spool" beside the target, because zip needs seeking.
    bool Write(const unsigned char* data, unsigned length);

    // Extracts the archive file into the target; the empty name extracts the
    // streamed data. The flag does not change the extraction.
    bool Extract(std::string_view archive, bool flag);
    template <class Path>
        requires std::same_as<std::remove_cvref_t<Path>, boost::filesystem::path>
    bool Extract(const Path& archive, bool flag)
    {
        return Extract(std::string_view(archive.string()), flag);
    }

    // Extracts the archive file into the target directory.
    static bool UnzipArchive(const boost::filesystem::path& archive, const boost::filesystem::path& target);

    // The spool of a stream into target. A process killed while it streamed
    // leaves it behind.
    static std::string SpoolPathFor(const std::string& target);

    const std::string& SpoolPath() const { return spoolPath; }
    // Why the last Write or Extract failed: the refused entry and the
    // reason, without the target's or the spool's path; empty otherwise.
    const std::string& GetError() const { return error; }

private:
    std::string target;
    std::string spoolPath;
    int spoolFd = -1;
    bool spoolCreated = false;
    bool spoolFailed = false;
    std::uint64_t spooledBytes = 0;
    std::string error;
};

} // namespace Lurn
