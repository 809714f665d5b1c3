// mkhdr's whole run on any command line, in a folder of a file, a list
// and a folder of files: it ends with status 0, 1 or 2, says one line for
// each message, never changes a file it reads nor one it was not told to
// write, leaves no temporary behind, and writes nothing when it refuses. The input is the arguments, each
// ended by a zero byte.
#include "writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The files every run starts from, and that no run may change.
const std::map<std::string, std::string> inputs = {
    {"f.bin", "input"}, {"l.txt", "f_1 a\nf_2 b/c\n"}, {"d/a.txt", "a"}, {"d/sub/b.txt", "bb"}};

std::string bytes_of(const fs::path &path)
{
    std::string bytes;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, got);
        std::fclose(file);
    }
    return bytes;
}

std::map<std::string, std::string> files_below(const fs::path &root)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files[entry.path().lexically_relative(root).generic_string()] = bytes_of(entry.path());
    return files;
}

// A temporary's name: the output's, a dot, 12 hex digits and ".tmp".
bool is_temporary(const std::string &name)
{
    const std::size_t size = name.size();
    if (size < 17 || name.compare(size - 4, 4, ".tmp") != 0 || name[size - 17] != '.')
        return false;
    return std::all_of(name.end() - 16, name.end() - 4, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Arguments that stay inside the run's folder: no absolute path, no way
// up, no device.
bool stays_inside(const std::string &argument)
{
    return argument.empty() || (argument[0] != '/' && argument.find("..") == std::string::npos &&
                                argument.find('~') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string argument;
    for (std::size_t i = 0; i < size; i++) {
        if (data[i] != 0) {
            argument += static_cast<char>(data[i]);
            continue;
        }
        // The help, which the program tests check, would fill the log.
        if (!stays_inside(argument) || argument == "--help")
            return 0;
        arguments.push_back(argument);
        argument.clear();
    }
    if (!argument.empty() || arguments.size() > 16)
        return 0;

    char pattern[] = "/tmp/mkhdr-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 0;
    const fs::path root = pattern;
    for (const auto &input : inputs) {
        fs::create_directories((root / input.first).parent_path());
        std::FILE *file = std::fopen((root / input.first).c_str(), "wb");
        check(file != nullptr && std::fwrite(input.second.data(), 1, input.second.size(), file) == input.second.size());
        std::fclose(file);
    }
    const fs::path before = fs::current_path();
    fs::current_path(root);

    // What the run reads: FILE (or the list, or the folder's files), and
    // the text --items names.
    writer_request request;
    const bool parsed = parse_command_line(arguments, request).empty();
    const auto read = [&](const std::string &file) {
        if (!parsed)
            return false;
        const fs::path path = fs::absolute(root / file).lexically_normal();
        const fs::path given = fs::path(request.array.file).lexically_normal();
        const fs::path below = path.lexically_relative(given);
        return path == given || (request.walk.folder && !below.empty() && *below.begin() != "..") ||
               (!request.array.items.empty() && !request.array.write_items &&
                path == fs::path(request.array.items).lexically_normal());
    };

    char *said = nullptr;
    std::size_t said_size = 0;
    std::FILE *messages = open_memstream(&said, &said_size);
    check(messages != nullptr);
    const int status = run_writer(arguments, messages);
    std::fclose(messages);
    const std::string text(said, said_size);
    std::free(said);
    fs::current_path(before);

    check(status == writer_done || status == writer_refused || status == writer_write_failed);
    // Each message is one line of its own.
    for (std::size_t at = 0; at < text.size();) {
        check(text.compare(at, 7, "mkhdr: ") == 0);
        const std::size_t end = text.find('\n', at);
        check(end != std::string::npos);
        for (std::size_t i = at; i < end; i++)
            check(static_cast<unsigned char>(text[i]) >= 0x20 || text[i] == '\t');
        at = end + 1;
    }
    // A file it was not told to write is never touched; a refused run
    // touches none.
    const std::map<std::string, std::string> after = files_below(root);
    const auto named = [&](const std::string &file) {
        return std::any_of(arguments.begin(), arguments.end(), [&](const std::string &given) {
            return fs::path(given).lexically_normal().generic_string() == file;
        });
    };
    for (const auto &input : inputs)
        check((after.count(input.first) == 1 && after.at(input.first) == input.second) ||
              (status != writer_refused && named(input.first) && !read(input.first)));
    for (const auto &file : after)
        check(!is_temporary(file.first) || std::count(arguments.begin(), arguments.end(), file.first) != 0);
    if (status == writer_refused)
        check(after.size() == inputs.size());
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
