#pragma once
// The mark that a write into a configuration directory may have been
// interrupted (TempFile::writesMark). The writers that hold the project lock
// leave it before their first write after a load, so that the next start
// sweeps the directory for temporary files only when a write may have left
// one. Each load names the directory it activates and so asks for the mark
// again. Every call is made under the project lock.

#include <boost/filesystem/path.hpp>

namespace Lurn {

class WriteMark {
public:
    // The mark's file in a configuration directory.
    static boost::filesystem::path In(const boost::filesystem::path& directory);

    // The directory that the writes go into from now on; its mark counts as
    // not made yet.
    void Directory(boost::filesystem::path directory);
    // Makes the mark unless that was done since the last Directory: once
    // per load, so that further saves cost nothing. A mark that cannot be
    // made (a read-only folder) fails no write and is tried again at the
    // next. True when this call created the file.
    [[nodiscard]] bool Ensure();
    // Removes the mark that an Ensure just created (it gave true), when
    // nothing was written after all.
    void Withdraw();

private:
    boost::filesystem::path directory;
    bool made = false;
};

} // namespace Lurn
