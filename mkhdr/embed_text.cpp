#include "embed_text.h"

#include "names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string octal(unsigned char c)
{
    char digits[5];
    std::snprintf(digits, sizeof digits, "\\%03o", c);
    return digits;
}

std::string hex(std::uint64_t value)
{
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

// `text` on one line of a C comment, which it neither ends nor opens.
std::string comment_text(const std::string &text)
{
    std::string shown = one_line(text);
    for (std::size_t at = 1; at < shown.size(); at++)
        if ((shown[at - 1] == '*' && shown[at] == '/') || (shown[at - 1] == '/' && shown[at] == '*'))
            shown[at] = '?';
    return shown;
}

// The first line of every text: who made it, from what, and a second
// line where `more` says more.
std::string banner(const std::string &what, const std::string &more = "")
{
    return "/* Made by mkhdr" + what + "; do not edit." + (more.empty() ? " */\n" : "\n * " + more + " */\n");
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

bool has_trigraph(const std::string &text)
{
    for (std::size_t at = text.find("??"); at != std::string::npos; at = text.find("??", at + 1))
        if (at + 2 < text.size() && std::strchr("=(/)'<!>-", text[at + 2]) != nullptr)
            return true;
    return false;
}

bool includable(const std::string &path)
{
    return !path.empty() && path.find_first_of("\"\\\n\r") == std::string::npos && !has_trigraph(path);
}

std::string declaration_text(const embedding &array, const file_facts &facts)
{
    std::string text = banner(" from " + comment_text(array.from));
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
    text += define_line("MKBIN_BYTES", "\"" + hex(facts.hash) + "\"");
    // Compilers warn of a mark that turns the text in any string, used or
    // not: such a file takes the other roads.
    if (includable(array.file) && !turns_direction(array.file))
        text += define_line("MKBIN_EMBED_FILE", "\"" + array.file + "\"");
    if (!array.items.empty())
        text += define_line("MKBIN_ITEMS", "\"" + array.items + "\"");
    return text + array_options(array) + "#include \"mkbin/define-array.h\"\n";
}

} // namespace

std::string definition_text(const embedding &array, const file_facts &facts)
{
    return banner(" from " + comment_text(array.from), "Bytes " + hex(facts.hash)) + definition_lines(array, facts);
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
            return "the line '" + one_line(line) + "' of the list names no file";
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
            return "two files have the name '" + one_line(entries[i].name) + "'";
    return "";
}

namespace {

std::string index_banner(const std::string &index, std::size_t count)
{
    return ": the index " + index + " of " + std::to_string(count) + " files";
}

} // namespace

std::string index_declaration_text(const embedding &named, std::size_t count)
{
    const std::string &index = named.name;
    const std::string guarded = "MKBIN_INDEX_" + guard(named).substr(std::string("MKBIN_H_").size());
    return banner(index_banner(index, count)) + "#ifndef " + guarded + "\n" + define_line(guarded, "") +
           define_line("MKBIN_INDEX", index) +
           define_line("MKBIN_INDEX_COUNT", std::to_string(count)) +
           "#include \"mkbin/declare-index.h\"\n#endif\n";
}

namespace {

// The first lines of an index's source: who made it, and its own header,
// which declares the entries hidden or exported as the index is.
std::string index_source_head(const embedding &named, std::size_t count)
{
    std::string text = banner(index_banner(named.name, count));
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
            text += "MKBIN_INCBIN_BYTES_ARRAY(" + file.entry.array + ", " + std::to_string(bound) + ", " +
                    c_string(assembler_string(file.file)) + ", \"" + hex(file.facts.hash) + "\")\n";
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
