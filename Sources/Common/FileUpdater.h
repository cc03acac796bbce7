#pragma once
// Replaces a project file only when its new content is complete: the
// rewriter reads `input` and writes `output`, a temporary file beside the
// original; Finish renames it over the original when both streams are in
// good order. In every other case the original stays and the temporary file
// is removed.
//
// The temporary file is created with a random name, exclusively and without
// following links (TempFile), and gets the original file's permissions.
// The original's whole content is read when the updater is made; the
// folder is looked up once and the file, the temporary file and the rename
// are reached relative to it.

#include "TempFile.h"

#include <boost/filesystem/path.hpp>
#include <sstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace Lurn {

class FileUpdater {
public:
    explicit FileUpdater(const boost::filesystem::path& path);
    // The same with `folderFd` an open descriptor of the file's folder that
    // stays open while the updater lives (the updater does not close it);
    // -1 looks the folder up by the path.
    FileUpdater(int folderFd, const boost::filesystem::path& path);
    // The same with `fileFd`, when not -1, the file opened for reading at
    // its start through that folder, read in place of opening it again; the
    // updater does not close it either. `fileStatus`, when not null, is that
    // file's status as fstat gave it, used in place of asking again.
    FileUpdater(int folderFd, int fileFd, const boost::filesystem::path& path,
                const struct stat* fileStatus = nullptr);
    ~FileUpdater();
    FileUpdater(const FileUpdater&) = delete;
    FileUpdater& operator=(const FileUpdater&) = delete;

    // The path with its extension replaced by ".tmp." and random hex digits,
    // in the same folder.
    static boost::filesystem::path MakeTempName(const boost::filesystem::path& path);

    // Closes both streams and replaces the file when both are in good order.
    // True when the file was replaced. A failed rename removes the temporary
    // file and raises boost::filesystem::filesystem_error.
    [[nodiscard]] bool Finish();

    // The original's whole content, read when the updater was made; null
    // when it could not be read. The caller may change it (a rewriter
    // parses it in place).
    std::string* Content() { return read ? &content : nullptr; }
    // A stream over a copy of that content, made on the first call; failed
    // when the content could not be read.
    std::istream& Input();

    const boost::filesystem::path path;
    std::ostream output;

private:
    std::string content;
    bool read = false;
    std::optional<std::istringstream> input; // made only when asked for
    int folder = -1; // the file's folder, open while the updater lives
    bool ownsFolder = false;
    std::optional<TempFile> temporary;
    class Output; // writes the output stream straight into the temporary file
    std::unique_ptr<Output> outputBuffer;
};

} // namespace Lurn
