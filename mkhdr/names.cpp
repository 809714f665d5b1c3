#include "names.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// C's and C++'s keywords, and the alternative spellings of operators.
const char *const keywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128",
    "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert",
    "_Thread_local", "alignas", "alignof", "and", "and_eq", "asm", "atomic_cancel",
    "atomic_commit", "atomic_noexcept", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr",
    "constinit", "continue", "decltype", "default", "defined", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "reflexpr", "register", "reinterpret_cast", "requires",
    "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "synchronized", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typeof", "typeof_unqual", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor",
    "xor_eq"};

// Names that an array can't have in a program that includes its header,
// with GCC or Clang, in C from C89 to C23 or in C++ from C++98 to C++20:
// the compilers' built-in functions, main and what the linker defines,
// the names that the C and C++ library headers that the shipped headers
// include declare, and the macros that GCC and Clang predefine in their
// GNU modes. Found by compiling and linking an array of each name that
// those headers and the compilers' macros hold, in each of those
// standards; a name is here when any of them fails. And i386, which GCC
// predefines for 32-bit x86 in its GNU modes. In the order of their
// bytes, for a binary search.
constexpr const char *taken_names[] = {
#include "taken_names.inc"
};

constexpr bool before(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

constexpr bool in_order(const char *const *names, std::size_t count)
{
    for (std::size_t i = 1; i < count; i++)
        if (!before(names[i - 1], names[i])) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(in_order(taken_names, std::size(taken_names)), "the taken names are in the order of their bytes");

bool taken(const std::string &name)
{
    return std::binary_search(std::begin(taken_names), std::end(taken_names), name.c_str(), before);
}

// The shipped headers' own names.
const char *const shipped_names[] = {"mkbin_entry", "mkbin_find_entry"};
const char shipped_prefix[] = "MKBIN_";

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(const std::string &text, bool (*allowed)(char))
{
    return std::all_of(text.begin(), text.end(), allowed);
}

template <std::size_t count>
bool listed(const char *const (&names)[count], const std::string &name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The length of the UTF-8 character at `at`, or 0 where the bytes are not
// one: a byte that can't start one, a cut sequence, an overlong form, a
// surrogate or a code point above U+10FFFF.
std::size_t utf8_length(const std::string &text, std::size_t at, unsigned long &code)
{
    const unsigned char first = text[at];
    std::size_t length = first < 0x80 ? 1 : first >= 0xc2 && first < 0xe0 ? 2 : first >= 0xe0 && first < 0xf0 ? 3
                                                                         : first >= 0xf0 && first < 0xf5 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    code = length == 1 ? first : first & (0x7f >> length);
    for (std::size_t i = 1; i < length; i++) {
        const unsigned char next = text[at + i];
        if ((next & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3f);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff)
        return 0;
    return length;
}

// The marks that turn the direction of the text, which compilers warn of
// in a source (a text can seem to say what it does not).
bool turns_direction(unsigned long code)
{
    return code == 0x061c || code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::string one_line(const std::string &text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        unsigned long code = 0;
        const std::size_t length = utf8_length(text, at, code);
        const bool control = code < 0x20 ? code != '\t' : code == 0x7f;
        if (length == 0 || control || turns_direction(code)) {
            shown += '?';
            at += length == 0 ? 1 : length;
            continue;
        }
        shown.append(text, at, length);
        at += length;
    }
    return shown;
}

bool turns_direction(const std::string &text)
{
    for (std::size_t at = 0; at < text.size();) {
        unsigned long code = 0;
        const std::size_t length = utf8_length(text, at, code);
        if (length != 0 && turns_direction(code))
            return true;
        at += length == 0 ? 1 : length;
    }
    return false;
}

std::string array_name_fault(const std::string &name)
{
    const std::string shown = "'" + one_line(name) + "'";
    if (name.empty() || !is_letter(name[0]) || !all_of(name, [](char c) { return is_letter(c) || is_digit(c); }))
        return shown + " is not a C identifier";
    if (listed(keywords, name))
        return shown + " is a C or C++ keyword";
    if ((name[0] == '_' && name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z') ||
        name.find("__") != std::string::npos)
        return shown + " is reserved to the compiler (a name that starts with _ and a "
                       "capital letter, or holds __)";
    if (taken(name))
        return shown + " is a name of the C library or of the compilers";
    if (listed(shipped_names, name) || name.compare(0, sizeof shipped_prefix - 1, shipped_prefix) == 0)
        return shown + " is a name of mkbin's headers (mkbin_entry, mkbin_find_entry, MKBIN_...)";
    if (name.size() > array_name_max)
        return "the name '" + name.substr(0, 16) + "...' is longer than " + std::to_string(array_name_max) +
               " characters";
    return "";
}

std::string align_fault(const std::string &value)
{
    static const char *const powers[] = {"1",   "2",   "4",    "8",    "16",   "32",  "64",
                                         "128", "256", "512", "1024", "2048", "4096"};
    if (listed(powers, value))
        return "";
    return "the alignment '" + one_line(value) + "' is not a power of two from 1 to 4096";
}

std::string section_fault(const std::string &value)
{
    if (!value.empty() &&
        all_of(value, [](char c) { return is_letter(c) || is_digit(c) || c == '.' || c == '$'; }))
        return "";
    return "the section '" + one_line(value) + "' is not a section name (letters, digits, _ . $)";
}

std::string prefix_fault(const std::string &value)
{
    const bool plain = !value.empty() && value.front() != '/' && value.back() != '/' &&
                       all_of(value, [](char c) {
                           return is_letter(c) || is_digit(c) || c == '.' || c == '+' || c == '-' || c == '/';
                       });
    const std::string parts = "/" + value + "/";
    if (plain && parts.find("//") == std::string::npos && parts.find("/./") == std::string::npos &&
        parts.find("/../") == std::string::npos)
        return "";
    return "the include folder '" + one_line(value) + "' is not a relative folder of plain names "
           "(letters, digits, _ + - . and /)";
}

std::string index_name_fault(const std::string &name)
{
    const std::string shown = "'" + one_line(name) + "'";
    if (name.empty())
        return "an empty name";
    if (name.find_first_of(std::string("\n\r", 2)) != std::string::npos)
        return "the name " + shown + " holds the end of a line";
    if (name.find('\0') != std::string::npos)
        return "the name " + shown + " holds a zero byte";
    const std::string parts = "/" + name + "/";
    if (parts.find("//") != std::string::npos || parts.find("/./") != std::string::npos ||
        parts.find("/../") != std::string::npos)
        return "the name " + shown + " is not a path below the index's folder (an empty, . or .. part)";
    return "";
}
