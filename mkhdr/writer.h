// mkhdr: writes the header and the defining source of one embedded array.
#ifndef MKBIN_MKHDR_WRITER_H
#define MKBIN_MKHDR_WRITER_H

#include "embed_text.h"

#include <cstdio>
#include <string>
#include <vector>

// The exit statuses.
constexpr int writer_done = 0;
constexpr int writer_refused = 1;     // the command line or the file; nothing written
constexpr int writer_write_failed = 2; // an output could not be written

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

// What the command line asks for.
struct writer_request {
    embedding array;
    std::string header;
    std::string source;
    bool index = false; // FILE lists the files of the index NAME
    index_walk walk;
    bool help = false;
};

// The files of the folder `folder` that `walk` takes, in the order of
// their names' bytes, for the index `index`; and `inputs`, what the index
// hangs on: every folder looked at and every file taken. Gives why the
// folder can't be an index, or empty.
std::string find_folder_files(const std::string &folder, const std::string &index, const index_walk &walk,
                              std::vector<folder_entry> &entries, std::vector<std::string> &inputs);

// Reads the command line (without the program's name) into `request`;
// gives why it can't, or empty.
std::string parse_command_line(const std::vector<std::string> &arguments, writer_request &request);

// Reads `path` whole, a block at a time, for its size and the hash of its
// bytes; gives why it can't, or empty.
std::string read_file_facts(const std::string &path, file_facts &facts);

// Writes `text` to `path` unless it holds that already, through a file
// beside it that takes its name at the end, so that a failed write never
// leaves half a text. Gives why it failed, or empty.
std::string write_if_changed(const std::string &path, const std::string &text);

// The whole run: messages to `messages`, the exit status back.
int run_writer(const std::vector<std::string> &arguments, std::FILE *messages);

#endif
