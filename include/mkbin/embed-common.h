/* mkbin/embed-common.h: what the headers of embedded arrays share.
 * Included by mkbin/declare-array.h and mkbin/define-array.h. */
#ifndef MKBIN_EMBED_COMMON_H
#define MKBIN_EMBED_COMMON_H

#include <stddef.h>

#define MKBIN_CAT2(a, b) a##b
#define MKBIN_CAT(a, b) MKBIN_CAT2(a, b)
#define MKBIN_STRING2(x) #x
#define MKBIN_STRING(x) MKBIN_STRING2(x)

/* Where the compiler allows it, an array's symbol is mkbin_NAME, so that
 * an array named time or read never takes the C library's function's
 * place at the link. */
#if defined(__GNUC__) && !defined(MKBIN_PLAIN_NAMES)
#define MKBIN_LINK_STRING(name) "mkbin_" MKBIN_STRING(name)
#define MKBIN_LINK_NAME(name) __asm__(MKBIN_SYMBOL(name))
#else
#define MKBIN_LINK_STRING(name) MKBIN_STRING(name)
#define MKBIN_LINK_NAME(name)
#endif
#define MKBIN_SYMBOL(name) MKBIN_STRING(__USER_LABEL_PREFIX__) MKBIN_LINK_STRING(name)

/* A size as a constant: constexpr from C++11, a static const before it,
 * and in C an enumerator, which is an int. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define MKBIN_SIZE_CONSTANT(name, value) constexpr size_t name = value
#elif defined(__cplusplus)
#define MKBIN_SIZE_CONSTANT(name, value) static const size_t name = value
#else
#define MKBIN_SIZE_CONSTANT(name, value) enum { name = value }
#endif

#if defined(__cplusplus) && __cplusplus >= 201703L && defined(__has_include)
#if __has_include(<string_view>)
#include <string_view>
#define MKBIN_HAS_STRING_VIEW
#endif
#if __cplusplus >= 202002L && __has_include(<span>)
#include <span>
#define MKBIN_HAS_SPAN
#endif
#endif

#endif
