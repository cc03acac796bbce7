#pragma once
// Saves what a stream delivers as a file, readable by its owner only.

#include <boost/filesystem/path.hpp>
#include <istream>

namespace Host {

// Writes the stream to a temporary file beside file and renames it over
// file once the stream has ended without an error, so that a kill or a
// failed stream leaves the previous file as it was. False when file was not
// replaced.
bool SaveStream(const boost::filesystem::path& file, std::istream& stream);

} // namespace Host
