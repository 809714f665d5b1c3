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

// What the command line asks for.
struct writer_request {
    embedding array;
    std::string header;
    std::string source;
    bool index = false; // FILE lists the files of the index NAME
    bool help = false;
};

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
