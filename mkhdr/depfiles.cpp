/*
 * Writes file names as make or Ninja reads them in a rule, and finds the names that no escape can
 * bring through. Both jobs use the same row of bytes for a reader, so a byte that gets an escape
 * is also one that no backslash of the path's own may stand before. The text is built without a
 * check of the names: a bad one shows only in what depfile_fault gives.
 */
#include "depfiles.h"

#include "names.h"

#include <cstring>

namespace {

// What each reader takes in a name: the bytes that a backslash brings
// through, and those that nothing does (make reads ; as a recipe and = as
// an assignment, Ninja ends a name at these).
struct reader_rules {
    const char *name;
    const char *escaped;
    const char *refused;
};

const reader_rules rules[] = {
    {"make", " #\t:|*?[]", ";=\n\r"},
    {"Ninja", " #", "&'`<>|?\";*\t\n\r"},
};

// The rows are found by position: make's is the first, and any other value gets the second.
const reader_rules &rules_of(depfile_reader reader) { return rules[reader == depfile_reader::make ? 0 : 1]; }

// A path as `reader` reads it in a rule.
std::string depfile_path(const std::string &path, depfile_reader reader)
{
    std::string escaped;
    for (char c : path) {
        if (std::strchr(rules_of(reader).escaped, c) != nullptr)
            escaped += '\\';
        // A dollar is doubled for both readers, not put behind a backslash: a$b becomes a$$b.
        if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::string depfile_fault(const std::string &path, depfile_reader reader)
{
    const reader_rules &reader_of = rules_of(reader);
    const std::string shown = "the file " + one_line(path) + " can't be named in the depfile that " +
                              reader_of.name + " reads";
    const std::size_t refused = path.find_first_of(reader_of.refused);
    if (refused != std::string::npos)
        return shown + " (it holds '" + one_line(path.substr(refused, 1)) + "')";
    // depfile_path puts its own backslash before an escaped byte, so the name a\#b would be
    // written a\\#b, with two in a row.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        if (at + 1 == path.size())
            return shown + " (it ends in a backslash)";
        else if (std::strchr(reader_of.escaped, path[at + 1]) != nullptr)
            return shown + " (a backslash before '" + one_line(path.substr(at + 1, 1)) + "')";
    if (reader == depfile_reader::make && !path.empty() && path.back() == ')' && path.find('(') != std::string::npos)
        return shown + " (it reads a name that ends in (...) as a member of an archive)";
    if (reader == depfile_reader::make && !path.empty() && path.front() == '~')
        return shown + " (it reads a name that begins with ~ as a home folder)";
    return "";
}

std::string depfile_text(const std::vector<std::string> &targets, const std::vector<std::string> &inputs,
                         depfile_reader reader)
{
    std::string text;
    for (const std::string &target : targets)
        text += (text.empty() ? "" : " ") + depfile_path(target, reader);
    text += ":";
    // A backslash at the line's end carries the rule on, so each input has a line of its own.
    for (const std::string &input : inputs)
        text += " \\\n  " + depfile_path(input, reader);
    text += "\n";
    for (const std::string &input : inputs)
        text += "\n" + depfile_path(input, reader) + (reader == depfile_reader::make ? ": ;\n" : ":\n");
    return text;
}
