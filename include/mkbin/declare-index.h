/* mkbin/declare-index.h: declares one index of embedded files, named and
 * counted by the header that mkhdr wrote for it, which defines before
 * including this:
 *   MKBIN_INDEX        the index's name
 *   MKBIN_INDEX_COUNT  its number of files
 * It declares, with C linkage, NAME_entries: the entries (struct
 * mkbin_entry: the file's name, its bytes and its size), in the order of
 * their names' bytes; NAME_count, a constant; and NAME_find(name), the
 * entry of a name or a null pointer, in time that grows with the
 * logarithm of the count. In C++17 NAME_find takes a std::string_view as
 * well, and in C++20 NAME_span() gives the entries as a std::span.
 * Declarations only: any number of sources include it at no cost. The
 * index's own source defines MKBIN_INDEX_DEFINING, and MKBIN_PRIVATE or
 * MKBIN_DLL_EXPORT as the index is, before including its header. */
#include "embed-common.h"

#ifndef MKBIN_INDEX_H
#define MKBIN_INDEX_H

#include <string.h>

/* C89 has no inline: there, a static function that a source need not call. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define MKBIN_INDEX_FUNCTION static inline
#elif defined(__GNUC__)
#define MKBIN_INDEX_FUNCTION static __attribute__((unused))
#else
#define MKBIN_INDEX_FUNCTION static
#endif

/* A file of an index. Its name is its path below the index's folder, with
 * / between folders, its bytes as the file system gives them. */
struct mkbin_entry {
    const char *name;
    size_t name_size;
    const unsigned char *bytes;
    size_t size;
};

/* The entry of the `name_size` bytes at `name` among `count` entries in
 * the order of their names' bytes, or a null pointer. */
MKBIN_INDEX_FUNCTION const struct mkbin_entry *
mkbin_find_entry(const struct mkbin_entry *entries, size_t count, const char *name, size_t name_size)
{
    size_t low = 0, high = count;
    if (name == 0)
        return 0;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        const struct mkbin_entry *entry = &entries[middle];
        size_t common = entry->name_size < name_size ? entry->name_size : name_size;
        int order = common == 0 ? 0 : memcmp(entry->name, name, common);
        if (order == 0)
            order = (entry->name_size > name_size) - (entry->name_size < name_size);
        if (order == 0)
            return entry;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return 0;
}

#endif

#if !defined(MKBIN_INDEX) || !defined(MKBIN_INDEX_COUNT)
#error "mkbin/declare-index.h: include the header that mkhdr wrote for the index"
#endif

MKBIN_SIZE_CONSTANT(MKBIN_CAT(MKBIN_INDEX, _count), MKBIN_INDEX_COUNT);
#ifdef __cplusplus
extern "C" {
#endif

/* The definition's own declaration carries its visibility: PUBLIC
 * entries are exported even where a shared library hides what it does not
 * mark. */
#undef MKBIN_INDEX_VISIBLE
#if !defined(MKBIN_INDEX_DEFINING)
#define MKBIN_INDEX_VISIBLE
#elif defined(__GNUC__) && (defined(__ELF__) || defined(__APPLE__)) && defined(MKBIN_PRIVATE)
#define MKBIN_INDEX_VISIBLE __attribute__((visibility("hidden")))
#elif defined(__GNUC__) && (defined(__ELF__) || defined(__APPLE__))
#define MKBIN_INDEX_VISIBLE __attribute__((visibility("default")))
#elif (defined(_WIN32) || defined(__CYGWIN__)) && defined(MKBIN_DLL_EXPORT)
#define MKBIN_INDEX_VISIBLE __declspec(dllexport)
#else
#define MKBIN_INDEX_VISIBLE
#endif

/* An empty index still has one entry, which its count leaves out: no
 * array may be empty in C or C++. */
extern MKBIN_INDEX_VISIBLE const struct mkbin_entry
    MKBIN_CAT(MKBIN_INDEX, _entries)[MKBIN_INDEX_COUNT + (MKBIN_INDEX_COUNT == 0)]
    MKBIN_LINK_NAME(MKBIN_CAT(MKBIN_INDEX, _entries));

#ifdef __cplusplus
}
#endif

/* A DLL that exports no symbol by name exports all of them, a PRIVATE
 * index's entries too unless the linker is told to leave them out. */
#if defined(MKBIN_INDEX_DEFINING) && defined(MKBIN_PRIVATE) && defined(__GNUC__) && \
    (defined(_WIN32) || defined(__CYGWIN__))
__asm__(".section .drectve\n"
        ".ascii \" -exclude-symbols:" MKBIN_LINK_STRING(MKBIN_CAT(MKBIN_INDEX, _entries)) "\"\n"
        ".text\n");
#endif

MKBIN_INDEX_FUNCTION const struct mkbin_entry *MKBIN_CAT(MKBIN_INDEX, _find)(const char *name)
{
    return mkbin_find_entry(MKBIN_CAT(MKBIN_INDEX, _entries), MKBIN_CAT(MKBIN_INDEX, _count), name,
                            name == 0 ? 0 : strlen(name));
}

#ifdef MKBIN_HAS_STRING_VIEW
inline const mkbin_entry *MKBIN_CAT(MKBIN_INDEX, _find)(std::string_view name)
{
    return mkbin_find_entry(MKBIN_CAT(MKBIN_INDEX, _entries), MKBIN_CAT(MKBIN_INDEX, _count),
                            name.data() == nullptr ? "" : name.data(), name.size());
}
#endif
#ifdef MKBIN_HAS_SPAN
inline std::span<const mkbin_entry> MKBIN_CAT(MKBIN_INDEX, _span)()
{
    return std::span<const mkbin_entry>(MKBIN_CAT(MKBIN_INDEX, _entries),
                                        MKBIN_CAT(MKBIN_INDEX, _count));
}
#endif

/* The next index's header names its own. */
#undef MKBIN_INDEX
#undef MKBIN_INDEX_COUNT
