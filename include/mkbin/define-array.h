/* mkbin/define-array.h: defines one embedded array, once for the whole
 * program, from what the defining source that mkhdr wrote says before
 * including it:
 *   MKBIN_NAME, MKBIN_SIZE, MKBIN_NULL_TERMINATED  as for the declaration
 *   MKBIN_INCBIN_FILE  the file, as a string of the assembler in a C string
 *   MKBIN_BYTES        the digest of its bytes, as a string, for caches
 *   MKBIN_EMBED_FILE   the file as #embed names it, where it can
 *   MKBIN_ITEMS        mkarr's text of the file, where it was made
 *   MKBIN_ALIGN        an alignment, a power of two
 *   MKBIN_SECTION      a section, as a string
 *   MKBIN_PRIVATE      hidden from what links a shared library
 *   MKBIN_DLL_EXPORT   exported by name from the Windows DLL that holds it
 * It takes the fastest road the compiler has: the assembler's .incbin
 * (GCC and Clang on ELF, COFF and Mach-O), else C23's #embed, else the
 * items of mkarr's text. -DMKBIN_ROAD_EMBED or -DMKBIN_ROAD_ITEMS choose
 * a road by hand. Every road gives the same bytes, in read-only memory.
 * A source may define more arrays after this one, each naming its own.
 *
 * With MKBIN_MANY (and no MKBIN_NAME) it defines no array but, on the
 * road of .incbin, MKBIN_INCBIN_BYTES_ARRAY(name, bound, file, bytes)
 * (MKBIN_INCBIN_ARRAY without the digest) and MKBIN_EMPTY_ARRAY(name),
 * which declare and define one array each with
 * the options given; on any other road it forgets the options, and the
 * source defines each array through this header. The source of an index
 * of many files takes the macros, as the preprocessor reads a line of a
 * macro far faster than this header. */
/* Visibility from a shared library: PUBLIC arrays are exported even
 * where the library hides what it does not mark. */
#if defined(__GNUC__) && (defined(__ELF__) || defined(__APPLE__))
#ifdef MKBIN_PRIVATE
#define MKBIN_VISIBLE __attribute__((visibility("hidden")))
#else
#define MKBIN_VISIBLE __attribute__((visibility("default")))
#endif
#elif (defined(_WIN32) || defined(__CYGWIN__)) && defined(MKBIN_DLL_EXPORT)
#define MKBIN_VISIBLE __declspec(dllexport)
#else
#define MKBIN_VISIBLE
#endif

/* A DLL that exports no symbol by name exports all of them, PRIVATE
 * arrays too unless the linker is told to leave them out. */
#if defined(__GNUC__) && (defined(_WIN32) || defined(__CYGWIN__)) && defined(MKBIN_PRIVATE)
#ifdef MKBIN_NULL_TERMINATED
#define MKBIN_EXCLUDE_TEXT(name) ".ascii \" -exclude-symbols:" MKBIN_LINK_STRING(name) "_text\"\n"
#else
#define MKBIN_EXCLUDE_TEXT(name) ""
#endif
#define MKBIN_EXCLUDE(name) \
    __asm__(".section .drectve\n" \
            ".ascii \" -exclude-symbols:" MKBIN_LINK_STRING(name) "\"\n" MKBIN_EXCLUDE_TEXT(name) ".text\n");
#else
#define MKBIN_EXCLUDE(name)
#endif

#if defined(__APPLE__) && defined(MKBIN_SECTION)
#define MKBIN_C_SECTION "__TEXT," MKBIN_SECTION
#elif defined(MKBIN_SECTION)
#define MKBIN_C_SECTION MKBIN_SECTION
#endif
#if defined(MKBIN_ALIGN) && defined(MKBIN_SECTION)
#define MKBIN_PLACE __attribute__((aligned(MKBIN_ALIGN), section(MKBIN_C_SECTION)))
#elif defined(MKBIN_ALIGN)
#define MKBIN_PLACE __attribute__((aligned(MKBIN_ALIGN)))
#elif defined(MKBIN_SECTION)
#define MKBIN_PLACE __attribute__((section(MKBIN_C_SECTION)))
#else
#define MKBIN_PLACE
#endif
#if (defined(MKBIN_ALIGN) || defined(MKBIN_SECTION)) && !defined(__GNUC__)
#error "mkbin: ALIGN and SECTION need a compiler with GCC's attributes"
#endif

#if defined(MKBIN_ROAD_ITEMS)
#define MKBIN_ROAD_IS_ITEMS
#elif !defined(MKBIN_ROAD_EMBED) && defined(__GNUC__) && \
    (defined(__ELF__) || defined(_WIN32) || defined(__CYGWIN__) || defined(__APPLE__))
#define MKBIN_ROAD_IS_INCBIN
#elif defined(MKBIN_EMBED_FILE) && !defined(__cplusplus) && defined(__STDC_VERSION__) && \
    __STDC_VERSION__ >= 202311L && defined(__has_embed)
#if __has_embed(MKBIN_EMBED_FILE) == __STDC_EMBED_FOUND__
#define MKBIN_ROAD_IS_EMBED
#else
#define MKBIN_ROAD_IS_ITEMS
#endif
#else
#define MKBIN_ROAD_IS_ITEMS
#endif

#ifdef MKBIN_ROAD_IS_INCBIN
/* The section is entered and left so that the compiler's own output stays
 * where it believes it is. */
#if defined(__ELF__)
#ifdef MKBIN_SECTION
#define MKBIN_ENTER ".pushsection " MKBIN_SECTION ",\"a\"\n"
#else
#define MKBIN_ENTER ".pushsection .rodata\n"
#endif
#define MKBIN_LEAVE(name) ".popsection\n"
#define MKBIN_OBJECT(name, bound) ".type " MKBIN_SYMBOL(name) ", %object\n" \
                                  ".size " MKBIN_SYMBOL(name) ", " MKBIN_STRING(bound) "\n"
#ifdef MKBIN_PRIVATE
#define MKBIN_HIDE(name) ".hidden " MKBIN_SYMBOL(name) "\n"
#else
#define MKBIN_HIDE(name) ""
#endif
#elif defined(__APPLE__)
#ifdef MKBIN_SECTION
#define MKBIN_ENTER ".section __TEXT," MKBIN_SECTION "\n"
#else
#define MKBIN_ENTER ".section __TEXT,__const\n"
#endif
#define MKBIN_LEAVE(name) ".text\n"
#define MKBIN_OBJECT(name, bound) ""
#ifdef MKBIN_PRIVATE
#define MKBIN_HIDE(name) ".private_extern " MKBIN_SYMBOL(name) "\n"
#else
#define MKBIN_HIDE(name) ""
#endif
#else
#ifdef MKBIN_SECTION
#define MKBIN_ENTER ".section " MKBIN_SECTION ",\"dr\"\n"
#else
#define MKBIN_ENTER ".section .rdata,\"dr\"\n"
#endif
#ifdef MKBIN_DLL_EXPORT
#define MKBIN_LEAVE(name) ".section .drectve\n" \
                          ".ascii \" -export:\\\"" MKBIN_LINK_STRING(name) "\\\",data\"\n" \
                          MKBIN_EXPORT_TEXT(name) ".text\n"
#ifdef MKBIN_NULL_TERMINATED
#define MKBIN_EXPORT_TEXT(name) ".ascii \" -export:\\\"" MKBIN_LINK_STRING(name) "_text\\\",data\"\n"
#else
#define MKBIN_EXPORT_TEXT(name) ""
#endif
#else
#define MKBIN_LEAVE(name) ".text\n"
#endif
#define MKBIN_OBJECT(name, bound) ""
#define MKBIN_HIDE(name) ""
#endif
#ifdef MKBIN_ALIGN
#define MKBIN_ALIGN_LINE ".balign " MKBIN_STRING(MKBIN_ALIGN) "\n"
#else
#define MKBIN_ALIGN_LINE ""
#endif
#define MKBIN_LABEL(name, bound) ".globl " MKBIN_SYMBOL(name) "\n" MKBIN_HIDE(name) MKBIN_OBJECT(name, bound)
#ifdef MKBIN_NULL_TERMINATED
#define MKBIN_TEXT_LABEL(name, bound) \
    MKBIN_LABEL(MKBIN_CAT(name, _text), bound) MKBIN_SYMBOL(MKBIN_CAT(name, _text)) ":\n"
#define MKBIN_ZERO ".byte 0\n"
#else
#define MKBIN_TEXT_LABEL(name, bound) ""
#define MKBIN_ZERO ""
#endif
/* Aligned as the compiler may assume a declared array of this size is.
 * The digest of the bytes stands in the assembler's text, as a comment,
 * so that a cache keyed on the preprocessed source tells two files of one
 * size apart. */
#define MKBIN_INCBIN_ASM(name, bound, file, bytes) \
    __asm__(MKBIN_ENTER "/* bytes " bytes " */\n" \
            ".balign " MKBIN_STRING(__BIGGEST_ALIGNMENT__) "\n" MKBIN_ALIGN_LINE \
            MKBIN_LABEL(name, bound) MKBIN_TEXT_LABEL(name, bound) MKBIN_SYMBOL(name) ":\n" \
            ".incbin \"" file "\"\n" MKBIN_ZERO MKBIN_LEAVE(name))
#endif

#if defined(MKBIN_MANY) && !defined(MKBIN_NAME)
#ifdef MKBIN_ROAD_IS_INCBIN
#ifdef __cplusplus
#define MKBIN_EXTERN extern "C"
#else
#define MKBIN_EXTERN extern
#endif
#ifdef MKBIN_NULL_TERMINATED
#define MKBIN_DECLARE_TEXT(name, bound) \
    MKBIN_EXTERN MKBIN_VISIBLE const char MKBIN_CAT(name, _text)[bound] MKBIN_LINK_NAME(MKBIN_CAT(name, _text));
#else
#define MKBIN_DECLARE_TEXT(name, bound)
#endif
#define MKBIN_INCBIN_ARRAY(name, bound, file) MKBIN_INCBIN_BYTES_ARRAY(name, bound, file, "")
#define MKBIN_INCBIN_BYTES_ARRAY(name, bound, file, bytes) \
    MKBIN_EXTERN MKBIN_VISIBLE const unsigned char name[bound] MKBIN_LINK_NAME(name); \
    MKBIN_DECLARE_TEXT(name, bound) MKBIN_EXCLUDE(name) MKBIN_INCBIN_ASM(name, bound, file, bytes);
#define MKBIN_EMPTY_ARRAY(name) \
    MKBIN_EXTERN MKBIN_VISIBLE const unsigned char name[1] MKBIN_LINK_NAME(name); \
    MKBIN_EXCLUDE(name) MKBIN_PLACE const unsigned char name[1] = {0};
#endif

#else
#define MKBIN_DEFINING
#include "declare-array.h"
#undef MKBIN_DEFINING
MKBIN_EXCLUDE(MKBIN_NAME)

#if MKBIN_SIZE == 0 && !defined(MKBIN_NULL_TERMINATED)
MKBIN_PLACE const unsigned char MKBIN_NAME[1] = {0};

#elif defined(MKBIN_ROAD_IS_INCBIN) && defined(MKBIN_BYTES)
MKBIN_INCBIN_ASM(MKBIN_NAME, MKBIN_BOUND, MKBIN_INCBIN_FILE, MKBIN_BYTES);

#elif defined(MKBIN_ROAD_IS_INCBIN)
MKBIN_INCBIN_ASM(MKBIN_NAME, MKBIN_BOUND, MKBIN_INCBIN_FILE, "");

#elif defined(MKBIN_NULL_TERMINATED)
#error "mkbin: NULL_TERMINATED needs the assembler's .incbin (GCC or Clang, on ELF, COFF or Mach-O)"

#elif defined(MKBIN_ROAD_IS_EMBED)
MKBIN_PLACE const unsigned char MKBIN_NAME[MKBIN_BOUND] = {
#embed MKBIN_EMBED_FILE
};

#elif defined(MKBIN_ITEMS)
/* mkarr's text names its array NAME and declares it static char. */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define static MKBIN_PLACE const
#define char unsigned char
#include MKBIN_ITEMS
#undef char
#undef static
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#else
#error "mkbin: this compiler has neither .incbin nor #embed, and no array text of the file was made"
#endif

#endif

/* The next array of the source names its own; the macros of many arrays
 * stay. */
#ifndef MKBIN_INCBIN_ARRAY
#undef MKBIN_VISIBLE
#undef MKBIN_EXCLUDE_TEXT
#undef MKBIN_EXCLUDE
#undef MKBIN_C_SECTION
#undef MKBIN_PLACE
#undef MKBIN_ROAD_IS_ITEMS
#undef MKBIN_ROAD_IS_INCBIN
#undef MKBIN_ROAD_IS_EMBED
#undef MKBIN_ENTER
#undef MKBIN_LEAVE
#undef MKBIN_OBJECT
#undef MKBIN_HIDE
#undef MKBIN_EXPORT_TEXT
#undef MKBIN_ALIGN_LINE
#undef MKBIN_LABEL
#undef MKBIN_TEXT_LABEL
#undef MKBIN_ZERO
#undef MKBIN_INCBIN_ASM
#undef MKBIN_NAME
#undef MKBIN_SIZE
#undef MKBIN_NULL_TERMINATED
#undef MKBIN_INCBIN_FILE
#undef MKBIN_BYTES
#undef MKBIN_EMBED_FILE
#undef MKBIN_ITEMS
#undef MKBIN_ALIGN
#undef MKBIN_SECTION
#undef MKBIN_PRIVATE
#undef MKBIN_DLL_EXPORT
#endif
