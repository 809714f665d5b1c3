// The walk of a folder for its index: which files its patterns take, and
// what the index hangs on.
#ifndef MKBIN_MKHDR_WALK_H
#define MKBIN_MKHDR_WALK_H

#include "embed_text.h"

#include <string>
#include <vector>

// Which files of a folder an index takes, and the rule that says what
// the index was made of.
struct index_walk {
    bool folder = false;                // FILE is the folder; SOURCE defines its arrays too
    std::string base;                   // names are paths below it (default: the working folder)
    std::vector<std::string> globs;     // a file is taken when one matches its name (default *)
    std::vector<std::string> excludes;  // a file or folder is left when one matches its name or path
    bool require_match = false;         // each glob takes a file
    std::string depfile;                // where the rule goes for Ninja, or empty
    std::string make_depfile;           // where it goes for make, its own target, or empty
};

// A name the compiler opens from any folder, with / between folders.
std::string absolute_name(const std::string &name);

// True when the shell pattern `pattern` matches all of `text`: * any run
// of bytes, ? one byte, [set], [a-z] and [!set] one byte of or out of it.
bool glob_match(const std::string &pattern, const std::string &text);

// Why `glob` can't be a pattern of --glob: a file's name, after a folder
// of plain names. Empty when it can.
std::string glob_fault(const std::string &glob);

// The files of the folder `folder` that `walk` takes, in the order of
// their names' bytes, for the index `index`; and `inputs`, what the index
// hangs on: every folder looked at and every file taken. Gives why the
// folder can't be an index, or empty. A link to a folder is not followed,
// and one that leads nowhere is passed over.
std::string find_folder_files(const std::string &folder, const std::string &index, const index_walk &walk,
                              std::vector<folder_entry> &entries, std::vector<std::string> &inputs);

// True when a file at `path` would be taken by the walk of `folder`, were
// it there: it stands below the folder, in no folder that is left, and a
// pattern takes it.
bool walk_would_take(const std::string &folder, const index_walk &walk, const std::string &path);

#endif
