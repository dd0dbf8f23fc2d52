#pragma once
// Names a value-parameterised case by its description, so that a case keeps
// its name from build to build and can be run by it (--gtest_filter).
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace kestamo::test {

// "weight 41 reaches the ditch" -> "weight_41_reaches_the_ditch"; the case's
// index keeps two like descriptions apart.
inline std::string caseName(const char* what, std::size_t index)
{
    std::string name;
    bool gap = false;
    for (const char* p = what; p && *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            if (gap && !name.empty())
                name += '_';
            name += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return std::to_string(index) + "_" + name;
}

// For a table whose rows have a `what` description.
struct ByWhat {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return caseName(info.param.what, info.index);
    }
};

}  // namespace kestamo::test
