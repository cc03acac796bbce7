/*
 * Copies a stream in blocks of 64 KiB to a temporary file, which takes the target's place at the
 * final commit.
 */
#include "StreamFile.h"

#include "TempFile.h"

#include <vector>

namespace Host {

bool SaveStream(const boost::filesystem::path& file, std::istream& stream)
{
    // What an interrupted earlier write of the file left beside it goes.
    Lurn::RemoveLeftoversOf(file);
    Lurn::TempFile temporary(file, 0600);
    if (!temporary.Created())
        return false;
    std::vector<char> buffer(64 * 1024);
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(stream.gcount());
        // The last read may fail at the end of the stream and still deliver bytes, so the count
        // decides, not the stream's state.
        if (count > 0 && !temporary.Write({buffer.data(), count}))
            return false;
    }
    if (stream.bad())
        return false;
    boost::system::error_code ec;
    return temporary.Commit(ec);
}

} // namespace Host
