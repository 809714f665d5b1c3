// The texts through which C and C++ use an embedded file: the header that
// declares its array and the one source that defines it. Both are a few
// lines that name the array, its file, its size and its options, and
// include the shipped header (mkbin/declare-array.h, mkbin/define-array.h)
// that does the work.
#ifndef MKBIN_MKHDR_EMBED_TEXT_H
#define MKBIN_MKHDR_EMBED_TEXT_H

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

// What the file held when it was read.
struct file_facts {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

// Why `name` can't name an array in C and C++, or empty when it can.
std::string array_name_fault(const std::string &name);

// Why `value` can't be the alignment, the section or the include folder,
// or empty.
std::string align_fault(const std::string &value);
std::string section_fault(const std::string &value);
std::string prefix_fault(const std::string &value);

// `text` as a C string literal, quotes included.
std::string c_string(const std::string &text);

// `text` as a string of the assembler, without its quotes.
std::string assembler_string(const std::string &text);

// True when `path` can stand between the quotes of #include or #embed.
bool includable(const std::string &path);

std::string declaration_text(const embedding &array, const file_facts &facts);
std::string definition_text(const embedding &array, const file_facts &facts);

// A file of an index: the array that holds it, and its name in the index.
struct index_entry {
    std::string array;
    std::string name;
};

// Why `name` can't name a file in an index (a path below its folder, with
// / between folders, no empty, . or .. part, and nothing that would end a
// line), or empty when it can.
std::string index_name_fault(const std::string &name);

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

// The SHA-1 of `bytes`, in 40 hex digits.
std::string sha1_hex(const std::string &bytes);

// The array that holds the file `name` of the index `index`: the index's
// name and 16 hex digits of the SHA-1 of the file's name, so that adding a
// file renames no other array and no two indexes share one.
std::string index_array_name(const std::string &index, const std::string &name);

// True when the shell pattern `pattern` matches all of `text`: * any run
// of bytes, ? one byte, [set], [a-z] and [!set] one byte of or out of it.
bool glob_match(const std::string &pattern, const std::string &text);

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

// A rule that make and Ninja read: `targets` hang on `inputs`, and each
// input is a target without a rule, so that one removed is no error. For
// make each input has an empty recipe, which spares make a search of its
// implicit rules for every file.
std::string depfile_text(const std::vector<std::string> &targets, const std::vector<std::string> &inputs,
                         bool for_make);

#endif
