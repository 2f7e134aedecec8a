// Without libFuzzer: feeds a fuzz target seeded random inputs, some of them a random prefix of
// a mutated earlier input, so that structure found once is kept a little.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::mt19937 random(12345);
    std::vector<std::uint8_t> input;
    for (int i = 0; i < runs; ++i) {
        if (i % 4 == 0 || input.empty()) {
            input.resize(random() % 8192);
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(random());
        } else {
            input.resize(random() % (input.size() + 1));
            for (int flips = 0; flips < 4 && !input.empty(); ++flips)
                input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
