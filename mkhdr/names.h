// The names mkhdr takes: an array's C name, an index's file names, and the
// settings that stand in the texts it writes. Each check gives why the
// value can't be taken, or empty when it can, so that every build route
// gets one answer and one message from here.
#ifndef MKBIN_MKHDR_NAMES_H
#define MKBIN_MKHDR_NAMES_H

#include <cstddef>
#include <string>

// The longest array name: every .incbin line that names it stays under
// the 4095 characters that a C99 compiler must take in a string.
constexpr std::size_t array_name_max = 255;

// Why `name` can't name an array in C and C++: not an identifier, a
// keyword, reserved to the compiler, a name of the C library, of the
// compilers' own or of the shipped headers, or too long.
std::string array_name_fault(const std::string &name);

// Why `value` can't be the alignment, the section or the include folder.
std::string align_fault(const std::string &value);
std::string section_fault(const std::string &value);
std::string prefix_fault(const std::string &value);

// Why `name` can't name a file in an index (a path below its folder, with
// / between folders, no empty, . or .. part, and nothing that would end a
// line).
std::string index_name_fault(const std::string &name);

// `text` as it can stand on one line of a message or a comment: no line
// end or other control, nothing that is not UTF-8, and no mark that turns
// the direction of the text. What can't stand becomes ?.
std::string one_line(const std::string &text);

// True when `text` holds a mark that turns the direction of the text.
bool turns_direction(const std::string &text);

#endif
