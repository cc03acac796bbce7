#include "Transfer/EboProjectBackup.h"

#include "Transfer/ArchiveCommands.h"

#include "Log.h"
#include "TempFile.h"
#include "ScopeExit.h"
#include "Time.h"

#include "ArchivePipe.h"
#include "DeviceConfig.h"
#include "DevicePath.h"
#include "Subprocess.h"

#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Lurn {

namespace {

std::string Quote(const fs::path& path)
{
    std::ostringstream out;
    out << path; // double quotes, backslash as escape
    return out.str();
}

fs::path StorePath()
{
    return fs::path(DeviceConfig::HttpStoragePath().string());
}

// The code of a wait status: the exit status, or the signal that ended the child.
int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : status;
}

// Zips the folders and regular files below projectDirectory by their
// relative names into archive, readable by its owner only.
bool CreateTempProjectBackup(const fs::path& projectDirectory, const fs::path& archive)
{
    const Reporter report(__func__);
    Pipe errors;
    IoRedirection io;
    io.err = errors.WriteFd();
    Subprocess zip(std::move(io), boost::filesystem::path(projectDirectory.string()), "/bin/sh",
                   {"sh", "-c", "umask 077 && exec " + ArchiveCommands::Zip("\"$0\""), archive.string()}, "");
    if (zip.GetPid() <= 0)
        throw os_error(errno, "fork(2) failed");
    ::close(errors.TakeWriteFd());
    std::string errorText;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(errors.ReadFd(), buffer, sizeof buffer);
        if (n > 0)
            errorText.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    const int status = zip.Wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report.Log(LogLevel::Warning,
                   "Zip command ended with exit code " + std::to_string(ExitCode(status)) + ": " + errorText);
        return false;
    }
    report.Log(LogLevel::Trace, [&] { return "Created temporary project backup at " + Quote(archive); });
    return true;
}

// Writes the info file under a temporary name and renames it into place.
bool CreateInfoXml(const fs::path& store)
{
    const Reporter report(__func__);
    const fs::path info = store / EboProjectBackup::infoName;

    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    declaration.append_attribute("standalone") = "yes";
    auto project = document.append_child("DataStorage").append_child("Projects").append_child("Project");
    project.append_child("FileName").text() = "project1.ebo";
    project.append_child("StoreDate").text() = AMO::Time::ToString(AMO::Time::NowSys(), "%m.%d.%Y %H:%M:%S").c_str();

    report.Log(LogLevel::Trace, [&] { return std::string("Creating ") + "info.xml" + " file at " + Quote(info); });
    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    if (!ReplaceFileContent(boost::filesystem::path(info.string()), text.str(), 0600)) {
        report.Log(LogLevel::Error, "Failed to save " + Quote(info));
        return false;
    }
    return true;
}

// Moves file to target, through a temporary file beside target when the
// two lie on different file systems.
void MoveInto(const fs::path& file, const fs::path& target)
{
    std::error_code ec;
    fs::rename(file, target, ec);
    if (!ec)
        return;
    if (ec != std::errc::cross_device_link)
        throw fs::filesystem_error("rename", file, target, ec);
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        throw fs::filesystem_error("open", file, std::error_code(errno, std::system_category()));
    const ScopeExit closeIn([in] { ::close(in); });
    TempFile temporary(boost::filesystem::path(target.string()), 0600);
    if (!temporary.Created())
        throw fs::filesystem_error("create", target, std::error_code(errno, std::system_category()));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !temporary.Write({buffer, static_cast<std::size_t>(n)})))
            throw fs::filesystem_error("copy", file, target, std::error_code(errno, std::system_category()));
        if (n == 0)
            break;
    }
    boost::system::error_code renameError;
    if (!temporary.Commit(renameError))
        throw fs::filesystem_error("rename", target, std::error_code(renameError.value(), std::system_category()));
    fs::remove(file);
}

// The folder, made where missing (and with ownerOnly readable by its owner
// only); false, with a record, when it is a symbolic link (it could lead
// the backup, which holds password and PIN hashes, elsewhere) or cannot be
// made.
bool BackupFolder(const fs::path& folder, bool ownerOnly)
{
    const Reporter report(__func__);
    std::error_code ec;
    const auto status = fs::symlink_status(folder, ec);
    if (fs::is_symlink(status)) {
        report.Log(LogLevel::Error, Quote(folder) + " is a symbolic link; no backup is made there.");
        return false;
    }
    if (!fs::is_directory(status) && !fs::create_directories(folder, ec) && !fs::is_directory(folder, ec)) {
        report.Log(LogLevel::Error, "Cannot create " + Quote(folder) + ": " + ec.message());
        return false;
    }
    if (ownerOnly)
        fs::permissions(folder, fs::perms::owner_all, ec);
    return true;
}

} // namespace

bool EboProjectBackup::CheckProjectBackupExists()
{
    const fs::path store = StorePath();
    std::error_code ec;
    return fs::is_directory(store, ec) && fs::is_regular_file(store / archiveName, ec);
}

bool EboProjectBackup::RestoreLocalBackup(const fs::path& target)
{
    std::error_code ec;
    if (!fs::is_directory(target, ec))
        fs::create_directories(target, ec);
    fs::permissions(target, fs::perms::owner_all, ec); // the project holds password and PIN hashes
    const fs::path store = StorePath();
    if (!fs::is_directory(store, ec))
        return false;
    return ArchivePipe::UnzipArchive(boost::filesystem::path((store / archiveName).string()),
                                     boost::filesystem::path(target.string()));
}

bool EboProjectBackup::CreateLocalBackup(const fs::path& projectDirectory)
{
    const Reporter report(__func__);
    std::error_code ec;
    if (!fs::is_directory(projectDirectory, ec))
        return false;
    report.Log(LogLevel::Info, "Creating local project backup for " + Quote(projectDirectory));

    const fs::path temporaryDirectory(DevicePath(DeviceConfig::GetInstance().tempDirectory).string());
    if (!BackupFolder(temporaryDirectory, false))
        return false;
    const fs::path temporaryArchive = temporaryDirectory / "project.zip";
    if (fs::exists(fs::symlink_status(temporaryArchive, ec))) {
        report.Log(LogLevel::Trace, [&] { return "Removing old " + Quote(temporaryArchive); });
        fs::remove(temporaryArchive);
    }
    if (!CreateTempProjectBackup(projectDirectory, temporaryArchive))
        return false;

    // The store is owner-only: the archive holds password and PIN hashes.
    const fs::path store = StorePath();
    if (!BackupFolder(store, true))
        return false;
    // The old archive and info file stay until their successors are
    // complete; each is replaced by a rename, the archive last.
    if (!CreateInfoXml(store))
        return false;
    MoveInto(temporaryArchive, store / archiveName);
    return true;
}

} // namespace Lurn
