#pragma once
// Devices for end-to-end tests of the host program on the shipped sample:
// each has a base directory and a device root of its own below a work
// directory, and runs the host program there as the sample's own device.
// Needs EBO_HOST_PATH and EBO_SOURCE_DIR.

#include "ArchiveBuilder.h"
#include "DirectorySnapshot.h"
#include "SampleProject.h"

#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace HostTest {

inline const std::string project = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";

class Device {
public:
    // A base directory and a device root that holds the sample's function
    // definitions.
    Device(const boost::filesystem::path& work, const std::string& name) : work(work), name(name)
    {
        boost::filesystem::create_directories(work / name / "base");
        boost::filesystem::copy(boost::filesystem::path(EBO_SOURCE_DIR) / "Samples" / "SmallHouse.root",
                                work / name / "root", boost::filesystem::copy_options::recursive);
    }
    // Runs the host program; its output goes to NAME.out, its log to NAME.log.
    std::string Run(const std::string& command) const
    {
        const std::string line = "cd '" + work.string() + "' && '" + EBO_HOST_PATH + "' --base " + name +
                                 "/base --root " + name + "/root --related-project " + project +
                                 " --related-device SmartServer --device-stack '" + EBO_SOURCE_DIR +
                                 "/Samples/SmallHouse.devicestack.json' --log-level 2 " + command + " >" + name +
                                 ".out 2>" + name + ".log";
        const int status = std::system(line.c_str());
        EXPECT_EQ(status, 0) << command << ":\n" << Output() << Log();
        return Output();
    }
    std::string Output() const { return TestSupport::ReadFile(work / (name + ".out")); }
    std::string Log() const { return TestSupport::ReadFile(work / (name + ".log")); }
    boost::filesystem::path Active() const
    {
        std::string active = TestSupport::ReadFile(work / name / "base" / "activedir");
        active.erase(active.find_last_not_of(" \n") + 1);
        return work / name / "base" / active;
    }

    const boost::filesystem::path work;
    const std::string name;
};

// The shipped sample's files by relative path.
inline std::map<std::string, std::string> SampleFiles()
{
    return TestSupport::TakeSnapshot(TestSupport::SampleDirectory()).contents;
}

// The files as a zip archive, as the planning tool sends a project.
inline void SaveProjectArchive(const boost::filesystem::path& file, const std::map<std::string, std::string>& files)
{
    std::vector<TestArchive::Entry> entries;
    for (const auto& [path, content] : files)
        entries.emplace_back(path, content);
    TestArchive::Save(file, TestArchive::Build(TestArchive::Format::Zip, entries));
}

// The file names that the change command reports as created below the folder
// (a pattern).
inline std::vector<std::string> Created(const std::string& output, const std::string& folder)
{
    std::vector<std::string> files;
    const std::regex line("created (" + folder + "/\\$[0-9a-f-]{36}\\.xml)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        files.push_back((*it)[1]);
    return files;
}

} // namespace HostTest
