/* mkbin/declare-array.h: declares one embedded array, named and sized by
 * the header that mkhdr wrote for it, which defines before including this:
 *   MKBIN_NAME             the array's name
 *   MKBIN_SIZE             its number of bytes
 *   MKBIN_NULL_TERMINATED  when one zero byte stands behind them
 * It declares NAME, const unsigned char, with C linkage; NAME_size, a
 * constant; with MKBIN_NULL_TERMINATED NAME_text, the same bytes as const
 * char; in C++17 NAME_view() and in C++20 NAME_span(). Declarations only:
 * any number of sources include it at no cost. */
#include "embed-common.h"

#if !defined(MKBIN_NAME) || !defined(MKBIN_SIZE)
#error "mkbin/declare-array.h: include the header that mkhdr wrote for the array"
#endif

/* No array may be empty in C or C++: an empty file has one zero, which
 * NAME_size leaves out, as it leaves out the terminating zero. */
#undef MKBIN_BOUND
#if MKBIN_SIZE == 0 || defined(MKBIN_NULL_TERMINATED)
#define MKBIN_BOUND (MKBIN_SIZE + 1)
#else
#define MKBIN_BOUND MKBIN_SIZE
#endif

/* The definition's own declaration carries its visibility, which a
 * compiler may take from the first declaration alone. */
#undef MKBIN_DECLARED
#ifdef MKBIN_DEFINING
#define MKBIN_DECLARED MKBIN_VISIBLE
#else
#define MKBIN_DECLARED
#endif

/* 32767 is the least INT_MAX a C compiler may have. */
#if !defined(__cplusplus) && MKBIN_SIZE > 32767
#include <limits.h>
#if MKBIN_SIZE > INT_MAX
#error "mkbin: the array's bytes are more than an int holds, which its _size is in C; use it from C++"
#endif
#endif
MKBIN_SIZE_CONSTANT(MKBIN_CAT(MKBIN_NAME, _size), MKBIN_SIZE);
#ifdef __cplusplus
extern "C" {
#endif

extern MKBIN_DECLARED const unsigned char MKBIN_NAME[MKBIN_BOUND] MKBIN_LINK_NAME(MKBIN_NAME);
#ifdef MKBIN_NULL_TERMINATED
extern MKBIN_DECLARED const char MKBIN_CAT(MKBIN_NAME, _text)[MKBIN_BOUND]
    MKBIN_LINK_NAME(MKBIN_CAT(MKBIN_NAME, _text));
#endif

#ifdef __cplusplus
}
#ifdef MKBIN_HAS_STRING_VIEW
inline std::string_view MKBIN_CAT(MKBIN_NAME, _view)()
{
    return std::string_view(reinterpret_cast<const char *>(MKBIN_NAME), MKBIN_CAT(MKBIN_NAME, _size));
}
#endif
#ifdef MKBIN_HAS_SPAN
inline std::span<const unsigned char, MKBIN_CAT(MKBIN_NAME, _size)> MKBIN_CAT(MKBIN_NAME, _span)()
{
    return std::span<const unsigned char, MKBIN_CAT(MKBIN_NAME, _size)>(MKBIN_NAME, MKBIN_CAT(MKBIN_NAME, _size));
}
#endif
#endif

/* The next array's header names its own. */
#ifndef MKBIN_DEFINING
#undef MKBIN_NAME
#undef MKBIN_SIZE
#undef MKBIN_NULL_TERMINATED
#endif
