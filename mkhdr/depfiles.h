// The rules that tell make and Ninja what an index hangs on.
#ifndef MKBIN_MKHDR_DEPFILES_H
#define MKBIN_MKHDR_DEPFILES_H

#include <string>
#include <vector>

enum class depfile_reader { make, ninja };

// Why `path` can't stand in a rule that `reader` reads, where no escape
// brings it through; empty when it can.
std::string depfile_fault(const std::string &path, depfile_reader reader);

// A rule that `reader` reads: `targets` hang on `inputs`, and each input
// is a target without a rule, so that one removed is no error. For make
// each input has an empty recipe, which spares make a search of its
// implicit rules for every file.
std::string depfile_text(const std::vector<std::string> &targets, const std::vector<std::string> &inputs,
                         depfile_reader reader);

#endif
