// The texts through which C and C++ use an embedded file: the header that
// declares its array and the one source that defines it. Both are a few
// lines that name the array, its file, its size and its options, and
// include the shipped header (mkbin/declare-array.h, mkbin/define-array.h)
// that does the work.
#ifndef MKBIN_MKHDR_EMBED_TEXT_H
#define MKBIN_MKHDR_EMBED_TEXT_H

#include "digests.h"

#include <cstdint>
#include <string>
#include <vector>

// One array, as the build asks for it.
struct embedding {
    std::string name;       // the array's C name
    std::string file;       // the file, as the compiler opens it
    std::string items;      // mkarr's text of the file, or empty
    bool write_items = false; // mkhdr writes that text itself
    std::string from;       // what the files say they were made from
    std::string prefix;     // the folder of the include line
    std::string align;      // a power of two, or empty
    std::string section;    // a section name, or empty
    bool null_terminated = false;
    bool is_private = false;
    bool dll_export = false; // exported by name from a Windows DLL
};

// `text` as a C string literal, quotes included.
std::string c_string(const std::string &text);

// `text` as a string of the assembler, without its quotes.
std::string assembler_string(const std::string &text);

// True when `path` can stand between the quotes of #include or #embed: no
// quote, backslash or line end, and no trigraph, which would name another
// file where trigraphs are read.
bool includable(const std::string &path);

std::string declaration_text(const embedding &array, const file_facts &facts);
std::string definition_text(const embedding &array, const file_facts &facts);

// A file of an index: the array that holds it, and its name in the index.
struct index_entry {
    std::string array;
    std::string name;
};

// The entries of a list of files, a line each: the array's name, one
// blank, the file's name in the index. Gives why the list can't be an
// index, or empty; the entries come in the order of their names' bytes.
std::string read_index_list(const std::string &list, std::vector<index_entry> &entries);

// The header that declares the index `index` (its name and prefix) of
// `count` files, and the source that defines its entries, which includes
// each array's header from the folder of the prefix, hidden or exported
// as `index` says.
std::string index_declaration_text(const embedding &index, std::size_t count);
std::string index_definition_text(const embedding &index, const std::vector<index_entry> &entries);

// A file of a folder's index: its entry, the path the compiler opens, and
// what it held when it was read.
struct folder_entry {
    index_entry entry;
    std::string file;
    file_facts facts;
};

// The source that defines every array of a folder's index, as `index`
// (its name and options) says, and then the index's entries.
std::string folder_index_definition_text(const embedding &index, const std::vector<folder_entry> &entries);

#endif
