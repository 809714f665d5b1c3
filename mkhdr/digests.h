// What mkhdr knows of a file's bytes, and the digest of a name.
#ifndef MKBIN_MKHDR_DIGESTS_H
#define MKBIN_MKHDR_DIGESTS_H

#include <cstdint>
#include <string>

// What a file held when it was read.
struct file_facts {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    std::string identity{}; // what file it was (file_identity), for the outputs' checks
};

// Reads the regular file `path` whole, a block at a time, for its size and
// the hash of its bytes; gives why it can't, or empty. A folder, a device
// or a FIFO is refused: no compiler reads one as a file's bytes.
std::string read_file_facts(const std::string &path, file_facts &facts);

// The SHA-1 of `bytes`, in 40 hex digits.
std::string sha1_hex(const std::string &bytes);

// The array that holds the file `name` of the index `index`: the index's
// name and 16 hex digits of the SHA-1 of the file's name, so that adding a
// file renames no other array and no two indexes share one.
std::string index_array_name(const std::string &index, const std::string &name);

#endif
