// SPDX-License-Identifier: MIT
#include "test_names.h"

#include <cctype>

namespace pwtest {

// Builds case names from words, depths and display paths; a run of other characters adds nothing
// itself but capitalises the next letter, so "70 and 80" gives 70And80.
std::string wordsAsName(std::string_view words) {
    std::string name;
    bool wordStarts = true;
    for (char c : words) {
        // The cctype calls need a value in unsigned char's range, and a plain char can be
        // negative.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStarts = true;
            continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(u)) : c;
        wordStarts = false;
    }
    return name;
}

std::string depthName(const ::testing::TestParamInfo<int>& info) { return "Depth" + std::to_string(info.param); }

std::string depthAndPathName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
    const auto [depth, wing] = info.param;
    return "Depth" + std::to_string(depth) + (wing ? "WinG" : "Plain");
}

}  // namespace pwtest
