// Replays the kept inputs of a fuzz target once each, in builds without the fuzzer: the seed
// corpus (corpus/) and the inputs that found faults (regressions/) of each target folder given on
// the command line, in name order. Inputs of faults not mended yet (open-faults/) are left out.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> keptInputs(const std::filesystem::path& target)
{
    std::vector<std::filesystem::path> inputs;
    for (const char* kept : {"corpus", "regressions"}) {
        if (!std::filesystem::is_directory(target / kept))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target / kept))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target folder>...\n", argv[0]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> inputs = keptInputs(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "%s: no kept inputs\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path& input : inputs) {
            // Named first, so that the input that brings the program down is the last one shown.
            std::fprintf(stderr, "%s\n", input.c_str());
            std::ifstream in(input, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", replayed);
    return 0;
}
