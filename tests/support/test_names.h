// SPDX-License-Identifier: MIT
// Names for the cases of parameterised suites, made from the cases' own fields, so that
// `ctest -N` lists words and numbers that stay the same from one build to the next.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

namespace pwtest {

// Words run together as one name: "left of the window" gives LeftOfTheWindow. Anything
// but a letter or a digit ends a word.
std::string wordsAsName(std::string_view words);

// Names a case by the `name` field of its parameter.
struct NameField {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return wordsAsName(info.param.name);
    }
};

// A screen depth: Depth8. With the display path: Depth8WinG or Depth8Plain.
std::string depthName(const ::testing::TestParamInfo<int>& info);
std::string depthAndPathName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info);

}  // namespace pwtest
