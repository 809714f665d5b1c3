// How mkhdr writes what it makes. A regular file is written only where
// its text changed, through a fresh file beside it that takes its name at
// the end, so that no reader ever sees half a text and no file of the
// user's is touched; a device or a FIFO is written as a stream. Nothing is
// written to a file that a run reads.
#ifndef MKBIN_MKHDR_OUTPUTS_H
#define MKBIN_MKHDR_OUTPUTS_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What a path leads to, through its links.
enum class file_kind { missing, regular, folder, stream };
file_kind kind_of(const std::string &path);
// The same, and for a regular file its identity (as file_identity gives
// it), from one look at the file.
file_kind kind_of(const std::string &path, std::string &identity);

// The same text for two names of one existing file, however spelled or
// linked; empty where the path leads to nothing that holds bytes (a
// missing file, a folder, a stream, which never gives the same bytes
// twice).
std::string file_identity(const std::string &path);

// Fills a stream; false when what it read from went wrong.
using stream_filler = std::function<bool(std::FILE *out)>;

// Writes `text` to `path` unless it holds that already. Gives why it
// failed, or empty.
std::string write_if_changed(const std::string &path, const std::string &text);

// Writes `text` to `path` whether or not it holds it, so that its time is
// the time of this run.
std::string write_always(const std::string &path, const std::string &text);

// Writes what `fill` writes to `path`, in `mode` ("w" or "wb"), unless
// `path` holds those bytes already.
std::string write_stream_if_changed(const std::string &path, const char *mode, const stream_filler &fill);

// A file the run writes or reads, under the name the user gave it.
struct named_file {
    std::string role; // "HEADER", "the list", ...
    std::string path;
    std::string identity{}; // where known already, as file_identity gives it
};

// Why the outputs can't be written: one of them is an input, or two are
// one file under two spellings. Empty when they can.
std::string outputs_fault(const std::vector<named_file> &outputs, const std::vector<named_file> &inputs);

#endif
