// mkhdr: writes the header and the defining source of one embedded array.
#ifndef MKBIN_MKHDR_WRITER_H
#define MKBIN_MKHDR_WRITER_H

#include "embed_text.h"
#include "walk.h"

#include <cstdio>
#include <string>
#include <vector>

// The exit statuses.
constexpr int writer_done = 0;
constexpr int writer_refused = 1;      // the command line, an input or an output; nothing written
constexpr int writer_write_failed = 2; // an output could not be written

// What the command line asks for.
struct writer_request {
    embedding array;
    std::string header;
    std::string source;
    bool index = false; // FILE lists the files of the index NAME
    index_walk walk;
    bool help = false;
};

// Reads the command line (without the program's name) into `request`;
// gives why it can't, or empty.
std::string parse_command_line(const std::vector<std::string> &arguments, writer_request &request);

// The whole run: messages to `messages`, the exit status back.
int run_writer(const std::vector<std::string> &arguments, std::FILE *messages);

#endif
