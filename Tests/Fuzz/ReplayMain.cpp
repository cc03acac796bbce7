// Runs the fuzz entry over every file below the given folders, in name
// order: the seed corpus and the crashers found so far, as a plain test.

#include "TestFiles.h"

#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    namespace fs = boost::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i])) {
            std::cerr << "Not a folder: " << argv[i] << '\n';
            return 1;
        }
        for (fs::recursive_directory_iterator it(argv[i]), end; it != end; ++it)
            if (fs::is_regular_file(it->status()))
                inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
        const std::string data = TestSupport::ReadFile(input);
        std::cout << input.string() << '\n' << std::flush; // names the input if it crashes
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    std::cout << "Replayed " << inputs.size() << " inputs.\n";
    return inputs.empty() ? 1 : 0;
}
