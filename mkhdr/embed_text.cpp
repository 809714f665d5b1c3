#include "embed_text.h"

#include <algorithm>
#include <cstdio>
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
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor",
    "xor_eq"};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(const std::string &text, bool (*allowed)(char))
{
    return std::all_of(text.begin(), text.end(), allowed);
}

std::string octal(unsigned char c)
{
    char digits[5];
    std::snprintf(digits, sizeof digits, "\\%03o", c);
    return digits;
}

// `text` on one line of a C comment.
std::string comment_text(std::string text)
{
    for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/"))
        text[at + 1] = '?';
    std::replace(text.begin(), text.end(), '\n', '?');
    std::replace(text.begin(), text.end(), '\r', '?');
    return text;
}

std::string hex(std::uint64_t value)
{
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

std::string define_line(const std::string &macro, const std::string &value)
{
    return "#define " + macro + (value.empty() ? "" : " " + value) + "\n";
}

// The lines both files open with: who made them, and the array's size.
std::string head(const embedding &array, const file_facts &facts)
{
    return define_line("MKBIN_NAME", array.name) +
           define_line("MKBIN_SIZE", std::to_string(facts.size)) +
           (array.null_terminated ? define_line("MKBIN_NULL_TERMINATED", "") : "");
}

std::string guard(const embedding &array)
{
    std::string folder = array.prefix;
    std::replace_if(folder.begin(), folder.end(), [](char c) { return !is_letter(c) && !is_digit(c); }, '_');
    return "MKBIN_H_" + array.name + "_IN_" + folder;
}

} // namespace

std::string array_name_fault(const std::string &name)
{
    if (name.empty() || !is_letter(name[0]) ||
        !all_of(name, [](char c) { return is_letter(c) || is_digit(c); }))
        return "'" + name + "' is not a C identifier";
    if (std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords))
        return "'" + name + "' is a C or C++ keyword";
    if ((name[0] == '_' && name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z') ||
        name.find("__") != std::string::npos)
        return "'" + name + "' is reserved to the compiler (a name that starts with _ and a "
               "capital letter, or holds __)";
    return "";
}

std::string align_fault(const std::string &value)
{
    static const char *const powers[] = {"1",   "2",   "4",    "8",    "16",   "32",  "64",
                                         "128", "256", "512", "1024", "2048", "4096"};
    if (std::find(std::begin(powers), std::end(powers), value) != std::end(powers))
        return "";
    return "the alignment '" + value + "' is not a power of two from 1 to 4096";
}

std::string section_fault(const std::string &value)
{
    if (!value.empty() &&
        all_of(value, [](char c) { return is_letter(c) || is_digit(c) || c == '.' || c == '$'; }))
        return "";
    return "the section '" + value + "' is not a section name (letters, digits, _ . $)";
}

std::string prefix_fault(const std::string &value)
{
    bool plain = !value.empty() && value.front() != '/' && value.back() != '/' &&
                 all_of(value, [](char c) {
                     return is_letter(c) || is_digit(c) || c == '.' || c == '+' || c == '-' || c == '/';
                 });
    std::string parts = "/" + value + "/";
    if (plain && parts.find("//") == std::string::npos && parts.find("/./") == std::string::npos &&
        parts.find("/../") == std::string::npos)
        return "";
    return "the include folder '" + value + "' is not a relative folder of plain names "
           "(letters, digits, _ + - . and /)";
}

std::string c_string(const std::string &text)
{
    std::string literal = "\"";
    for (std::size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"')
            literal += std::string("\\") + text[i];
        else if (c == '?' && i + 1 < text.size() && text[i + 1] == '?')
            literal += "?\\"; // no trigraph
        else if (c < 0x20 || c >= 0x7f)
            literal += octal(c);
        else
            literal += text[i];
    }
    return literal + "\"";
}

std::string assembler_string(const std::string &text)
{
    std::string quoted;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            quoted += std::string("\\") + c;
        else if (byte < 0x20 || byte >= 0x7f)
            quoted += octal(byte);
        else
            quoted += c;
    }
    return quoted;
}

bool includable(const std::string &path)
{
    return !path.empty() && path.find_first_of("\"\\\n\r") == std::string::npos;
}

std::string declaration_text(const embedding &array, const file_facts &facts)
{
    std::string text = "/* Made by mkhdr from " + comment_text(array.from) + "; do not edit. */\n";
    text += "#ifndef " + guard(array) + "\n" + define_line(guard(array), "");
    text += head(array, facts);
    text += "#include \"mkbin/declare-array.h\"\n#endif\n";
    return text;
}

namespace {

// Where an array goes and how it is seen.
std::string array_options(const embedding &array)
{
    std::string text;
    if (!array.align.empty())
        text += define_line("MKBIN_ALIGN", array.align);
    if (!array.section.empty())
        text += define_line("MKBIN_SECTION", c_string(array.section));
    if (array.is_private)
        text += define_line("MKBIN_PRIVATE", "");
    if (array.dll_export)
        text += define_line("MKBIN_DLL_EXPORT", "");
    return text;
}

// The lines that define one array: what it is, then the shipped header.
std::string definition_lines(const embedding &array, const file_facts &facts)
{
    std::string text = head(array, facts);
    text += define_line("MKBIN_INCBIN_FILE", c_string(assembler_string(array.file)));
    if (includable(array.file))
        text += define_line("MKBIN_EMBED_FILE", "\"" + array.file + "\"");
    if (!array.items.empty())
        text += define_line("MKBIN_ITEMS", "\"" + array.items + "\"");
    return text + array_options(array) + "#include \"mkbin/define-array.h\"\n";
}

} // namespace

std::string definition_text(const embedding &array, const file_facts &facts)
{
    return "/* Made by mkhdr from " + comment_text(array.from) + "; do not edit.\n" + " * Bytes " +
           hex(facts.hash) + " */\n" + definition_lines(array, facts);
}

std::string index_name_fault(const std::string &name)
{
    const std::string shown = "'" + comment_text(name) + "'";
    if (name.empty())
        return "an empty name";
    if (name.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        return "the name " + shown + " holds the end of a line";
    const std::string parts = "/" + name + "/";
    if (parts.find("//") != std::string::npos || parts.find("/./") != std::string::npos ||
        parts.find("/../") != std::string::npos)
        return "the name " + shown +
               " is not a path below the index's folder (an empty, . or .. part)";
    return "";
}

std::string read_index_list(const std::string &list, std::vector<index_entry> &entries)
{
    entries.clear();
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string line = list.substr(at, end - at);
        at = end + 1;
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos)
            return "the line '" + comment_text(line) + "' of the list names no file";
        index_entry entry{line.substr(0, blank), line.substr(blank + 1)};
        std::string fault = array_name_fault(entry.array);
        if (fault.empty())
            fault = index_name_fault(entry.name);
        if (!fault.empty())
            return fault;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const index_entry &a, const index_entry &b) { return a.name < b.name; });
    for (std::size_t i = 1; i < entries.size(); i++)
        if (entries[i].name == entries[i - 1].name)
            return "two files have the name '" + comment_text(entries[i].name) + "'";
    return "";
}

std::string index_declaration_text(const embedding &named, std::size_t count)
{
    const std::string &index = named.name;
    const std::string guarded = "MKBIN_INDEX_" + guard(named).substr(std::string("MKBIN_H_").size());
    return "/* Made by mkhdr: the index " + index + " of " + std::to_string(count) +
           " files; do not edit. */\n#ifndef " + guarded + "\n" + define_line(guarded, "") +
           define_line("MKBIN_INDEX", index) +
           define_line("MKBIN_INDEX_COUNT", std::to_string(count)) +
           "#include \"mkbin/declare-index.h\"\n#endif\n";
}

namespace {

// The first lines of an index's source: who made it, and its own header,
// which declares the entries hidden or exported as the index is.
std::string index_source_head(const embedding &named, std::size_t count)
{
    std::string text = "/* Made by mkhdr: the index " + named.name + " of " + std::to_string(count) +
                       " files; do not edit. */\n";
    text += define_line("MKBIN_INDEX_DEFINING", "");
    if (named.is_private)
        text += define_line("MKBIN_PRIVATE", "");
    if (named.dll_export)
        text += define_line("MKBIN_DLL_EXPORT", "");
    return text + "#include \"" + named.prefix + "/" + named.name + ".h\"\n";
}

// The entries, each its name, its array and its size as `size_of` gives it.
template <typename entry_of, typename size_text>
std::string entries_table(const std::string &index, std::size_t count, entry_of entry_at, size_text size_of)
{
    std::string text = "\nconst struct mkbin_entry " + index + "_entries[" +
                       std::to_string(count == 0 ? 1 : count) + "] = {\n";
    for (std::size_t i = 0; i < count; i++) {
        const index_entry &entry = entry_at(i);
        text += "    {" + c_string(entry.name) + ", " + std::to_string(entry.name.size()) + ", " +
                entry.array + ", " + size_of(i) + "},\n";
    }
    if (count == 0)
        text += "    {0, 0, 0, 0},\n";
    return text + "};\n";
}

} // namespace

std::string index_definition_text(const embedding &named, const std::vector<index_entry> &entries)
{
    std::string text = index_source_head(named, entries.size());
    for (const index_entry &entry : entries)
        text += "#include \"" + named.prefix + "/" + entry.array + ".h\"\n";
    return text + entries_table(
                      named.name, entries.size(), [&](std::size_t i) -> const index_entry & { return entries[i]; },
                      [&](std::size_t i) { return entries[i].array + "_size"; });
}


std::string folder_index_definition_text(const embedding &named, const std::vector<folder_entry> &entries)
{
    std::string text = index_source_head(named, entries.size()) + "#undef MKBIN_PRIVATE\n#undef MKBIN_DLL_EXPORT\n";
    // On the road of .incbin a line each; on any other, each array through
    // the shipped header.
    text += (named.null_terminated ? define_line("MKBIN_NULL_TERMINATED", "") : "") + array_options(named) +
            "#define MKBIN_MANY\n#include \"mkbin/define-array.h\"\n#ifdef MKBIN_INCBIN_ARRAY\n";
    for (const folder_entry &file : entries) {
        const std::uint64_t bound = file.facts.size + (file.facts.size == 0 || named.null_terminated);
        text += "/* " + comment_text(file.entry.name) + ", bytes " + hex(file.facts.hash) + " */\n";
        if (file.facts.size == 0 && !named.null_terminated)
            text += "MKBIN_EMPTY_ARRAY(" + file.entry.array + ")\n";
        else
            text += "MKBIN_INCBIN_ARRAY(" + file.entry.array + ", " + std::to_string(bound) + ", " +
                    c_string(assembler_string(file.file)) + ")\n";
    }
    text += "#else\n#undef MKBIN_MANY\n";
    for (const folder_entry &file : entries) {
        embedding array = named;
        array.name = file.entry.array;
        array.file = file.file;
        text += definition_lines(array, file.facts);
    }
    text += "#endif\n";
    return text + entries_table(
                      named.name, entries.size(), [&](std::size_t i) -> const index_entry & { return entries[i].entry; },
                      [&](std::size_t i) { return std::to_string(entries[i].facts.size); });
}

namespace {

std::uint32_t rotate(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// One 64-byte block into the SHA-1 state.
void sha1_block(std::uint32_t state[5], const unsigned char *block)
{
    std::uint32_t w[80];
    for (std::size_t i = 0; i < 16; i++)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
    for (std::size_t i = 16; i < 80; i++)
        w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (std::size_t i = 0; i < 80; i++) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

std::string sha1_hex(const std::string &bytes)
{
    std::uint32_t state[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    std::string padded = bytes + '\x80';
    padded.append((119 - bytes.size() % 64) % 64, '\0');
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8)
        padded += static_cast<char>(bits >> shift);
    for (std::size_t at = 0; at < padded.size(); at += 64)
        sha1_block(state, reinterpret_cast<const unsigned char *>(padded.data() + at));
    std::string digits;
    for (std::uint32_t word : state)
        digits += hex(word).substr(8);
    return digits;
}

std::string index_array_name(const std::string &index, const std::string &name)
{
    return index + "_" + sha1_hex(name).substr(0, 16);
}

bool glob_match(const std::string &pattern, const std::string &text)
{
    // The last * seen, and where in the text it was tried; a mismatch
    // after it lets it take one byte more.
    std::size_t p = 0, t = 0, star = std::string::npos, star_text = 0;
    while (t < text.size()) {
        std::size_t next = p + 1;
        bool one = false;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            one = true;
        } else if (p < pattern.size() && pattern[p] == '[') {
            std::size_t at = p + 1;
            const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
            if (negated)
                at++;
            bool in_set = false;
            std::size_t first = at;
            for (; at < pattern.size() && (pattern[at] != ']' || at == first); at++) {
                const unsigned char low = pattern[at];
                unsigned char high = low;
                if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
                    high = pattern[at + 2];
                    at += 2;
                }
                const unsigned char c = text[t];
                in_set = in_set || (c >= low && c <= high);
            }
            if (at < pattern.size()) {
                one = in_set != negated;
                next = at + 1;
            } else {
                one = text[t] == '['; // no closing ]: a plain [
            }
        } else {
            one = p < pattern.size() && pattern[p] == text[t];
        }
        if (one) {
            p = next;
            t++;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        p++;
    return p == pattern.size();
}

namespace {

// A path as make and Ninja read it in a rule.
std::string depfile_path(const std::string &path)
{
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#')
            escaped += '\\';
        if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::string depfile_text(const std::vector<std::string> &targets, const std::vector<std::string> &inputs,
                         bool for_make)
{
    std::string text;
    for (const std::string &target : targets)
        text += (text.empty() ? "" : " ") + depfile_path(target);
    text += ":";
    for (const std::string &input : inputs)
        text += " \\\n  " + depfile_path(input);
    text += "\n";
    for (const std::string &input : inputs)
        text += "\n" + depfile_path(input) + (for_make ? ": ;\n" : ":\n");
    return text;
}
