// The load file's valid record codes, kept by hand as an oracle must be:
// a kind added to mkbin's table of kinds is added here too. Shared by the
// test of every invalid code and the fuzz target's plain model.
#ifndef MKBIN_TESTS_VALID_CODES_H
#define MKBIN_TESTS_VALID_CODES_H

#include <algorithm>
#include <iterator>

inline constexpr int valid_codes[] = {5, 7, 10, 15, 22, 23, 24, 25};

inline bool is_valid_code(int code)
{
    return std::find(std::begin(valid_codes), std::end(valid_codes), code) != std::end(valid_codes);
}

#endif
