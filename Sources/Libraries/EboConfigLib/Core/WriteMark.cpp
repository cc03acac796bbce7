#include "Core/WriteMark.h"

#include "TempFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace Lurn {

boost::filesystem::path WriteMark::In(const boost::filesystem::path& d)
{
    return d / TempFile::writesMark;
}

void WriteMark::Directory(boost::filesystem::path d)
{
    directory = std::move(d);
    made = false;
}

bool WriteMark::Ensure()
{
    if (made || directory.empty())
        return false;
    // Created empty and exclusively, without following a link planted at the name.
    const int fd = ::open(In(directory).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        made = errno == EEXIST; // made by an earlier write
        return false;
    }
    ::close(fd);
    made = true;
    return true;
}

void WriteMark::Withdraw()
{
    if (made && !directory.empty() && ::unlink(In(directory).c_str()) == 0)
        made = false;
}

} // namespace Lurn
