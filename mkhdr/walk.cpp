/*
 * Walks a folder tree and turns the files that the patterns choose into index entries, along with
 * a list of the folders and files the result hangs on. find_folder_files keeps a stack of folders
 * in a walk_state and passes them one by one to read_folder, which hands files to take_file and
 * puts subfolders on the stack. Patterns are matched against paths below the walked folder, while
 * index names are paths below the base, so the two can differ for one file. walk_would_take
 * answers for a path by its text alone and has to keep the walk's rules: excludes on each folder
 * above the file and on the file, then globs.
 */
#include "walk.h"

#include "digests.h"
#include "names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// True when a pattern of `patterns` matches the last part of `path` (with
// / between folders) or all of it.
bool matches_any(const std::vector<std::string> &patterns, const std::string &path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string &pattern) {
        return glob_match(pattern, name) || glob_match(pattern, path);
    });
}

// True when the pattern of --glob takes the file at `path` below the folder.
bool takes(const std::string &glob, const std::string &path)
{
    const std::size_t slash = glob.rfind('/');
    if (slash == std::string::npos)
        return glob_match(glob, path.substr(path.rfind('/') + 1));
    const std::string below = glob.substr(0, slash + 1);
    return path.compare(0, below.size(), below) == 0 &&
           glob_match(glob.substr(slash + 1), path.substr(path.rfind('/') + 1));
}

// The patterns of --glob, every file where none is given.
std::vector<std::string> globs_of(const index_walk &walk)
{
    return walk.globs.empty() ? std::vector<std::string>{"*"} : walk.globs;
}

// `path`'s name below `base`, or why it has none.
std::string name_below(const fs::path &path, const fs::path &base, std::string &name)
{
    // This compares text without looking at links. A path outside the base comes out empty or
    // starting with .., as /a/b/x.txt does against /a/c: ../b/x.txt.
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return path.generic_u8string() + " is not below the base folder " + base.generic_u8string() +
               ": give --base";
    name = relative.generic_u8string();
    const std::string fault = index_name_fault(name);
    return fault.empty() ? "" : fault + ", of " + path.generic_u8string() + ", can't be in an index";
}

// Where a walk stands: the patterns and what they took so far.
struct walk_state {
    const index_walk &walk;
    const std::vector<std::string> globs;
    // One flag for each of globs, at the same position; find_folder_files sizes it before the walk
    // starts.
    std::vector<bool> took;
    const fs::path root;
    const fs::path base;
    const std::string &index;
    std::vector<fs::path> folders; // found, not yet read
    std::vector<folder_entry> &entries;
    std::vector<std::string> &inputs;
};

// The file at `path`, `below` the folder, into the index where a pattern
// takes it.
std::string take_file(walk_state &state, const fs::path &path, const std::string &below)
{
    // Excludes come first, so a file left here doesn't count as a match for --require-match.
    if (matches_any(state.walk.excludes, below))
        return "";
    bool taken = false;
    // There is no stop at the first match: each glob that takes the file has to be marked, or
    // --require-match would refuse one that merely overlaps another.
    for (std::size_t i = 0; i < state.globs.size(); i++)
        if (takes(state.globs[i], below))
            taken = state.took[i] = true;
    if (!taken)
        return "";
    folder_entry entry;
    std::string fault = name_below(path, state.base, entry.entry.name);
    if (fault.empty())
        fault = read_file_facts(path.u8string(), entry.facts);
    if (!fault.empty())
        return fault;
    entry.entry.array = index_array_name(state.index, entry.entry.name);
    entry.file = path.generic_u8string();
    state.inputs.push_back(entry.file);
    state.entries.push_back(std::move(entry));
    return "";
}

// Reads one folder: its files into the index, its folders for later.
std::string read_folder(walk_state &state, const fs::path &folder)
{
    std::error_code ec;
    // When the folder can't be opened, ec is set and the loop never runs; a failed increment ends
    // the loop too, and the last return reports both.
    fs::directory_iterator at(folder, ec);
    for (const fs::directory_iterator end; !ec && at != end; at.increment(ec)) {
        const fs::path &path = at->path();
        const std::string below = path.lexically_relative(state.root).generic_u8string();
        // Kept apart from ec, so that an entry whose type can't be told, such as a dangling link,
        // is passed over and doesn't end the walk.
        std::error_code kind;
        if (at->is_directory(kind)) {
            // is_directory follows links, so links to folders are sorted out here; following them
            // could lead the walk round in a circle. An excluded folder is neither entered nor
            // listed as an input.
            if (!at->is_symlink(kind) && !matches_any(state.walk.excludes, below)) {
                state.folders.push_back(path);
                state.inputs.push_back(path.generic_u8string());
            }
        } else if (at->is_regular_file(kind)) {
            std::string fault = take_file(state, path, below);
            if (!fault.empty())
                return fault;
        }
    }
    return ec ? "can't read the folder " + folder.generic_u8string() + ": " + ec.message() : "";
}

} // namespace

std::string absolute_name(const std::string &name)
{
    std::error_code ec;
    fs::path path = fs::absolute(fs::u8path(name), ec);
    if (ec)
        path = fs::u8path(name);
    path = path.lexically_normal();
    // /a/b/ normalizes with an empty last part, which is dropped to give /a/b; the root / has no
    // relative part and stays.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path.generic_u8string();
}

std::string glob_fault(const std::string &glob)
{
    if (glob.empty() || glob.back() == '/' ||
        glob.substr(0, glob.rfind('/') + 1).find_first_of("*?[") != std::string::npos)
        return "the pattern '" + one_line(glob) + "' is not a file's name, after a folder of plain names";
    return "";
}

std::string find_folder_files(const std::string &folder, const std::string &index, const index_walk &walk,
                              std::vector<folder_entry> &entries, std::vector<std::string> &inputs)
{
    entries.clear();
    inputs.clear();
    std::error_code ec;
    const fs::path root = fs::u8path(folder);
    if (!fs::is_directory(root, ec))
        return "the folder " + folder + (fs::exists(root, ec) ? " is not a folder" : " does not exist");
    walk_state state{walk, globs_of(walk), {}, root, fs::u8path(absolute_name(walk.base.empty() ? "." : walk.base)),
                     index, {root}, entries, inputs};
    // Without a --glob there is one flag, for *, so --require-match then asks for at least one
    // file.
    state.took.assign(state.globs.size(), false);
    inputs.push_back(root.generic_u8string());
    while (!state.folders.empty()) {
        // A copy, because pop_back destroys the element and read_folder pushes onto the same
        // vector.
        const fs::path next = state.folders.back();
        state.folders.pop_back();
        std::string fault = read_folder(state, next);
        if (!fault.empty())
            return fault;
    }
    for (std::size_t i = 0; walk.require_match && i < state.globs.size(); i++)
        if (!state.took[i])
            return "no file of " + folder + " matches '" + one_line(state.globs[i]) + "'";
    // A folder lists its files in no set order; sorting gives the same output for the same files.
    // Names compare by bytes, so B comes before a.
    std::sort(entries.begin(), entries.end(),
              [](const folder_entry &a, const folder_entry &b) { return a.entry.name < b.entry.name; });
    std::sort(inputs.begin(), inputs.end());
    return "";
}

bool walk_would_take(const std::string &folder, const index_walk &walk, const std::string &path)
{
    const fs::path relative = fs::u8path(absolute_name(path)).lexically_relative(fs::u8path(absolute_name(folder)));
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
        return false;
    std::string below;
    // The walk never enters an excluded folder, so each leading part is tested: gen, then gen/out,
    // then gen/out/a.h.
    for (const fs::path &part : relative) {
        below += (below.empty() ? "" : "/") + part.generic_u8string();
        if (matches_any(walk.excludes, below))
            return false;
    }
    const std::vector<std::string> globs = globs_of(walk);
    return std::any_of(globs.begin(), globs.end(), [&](const std::string &glob) { return takes(glob, below); });
}

bool glob_match(const std::string &pattern, const std::string &text)
{
    // The last * seen, and where in the text it was tried; a mismatch
    // after it lets it take one byte more.
    std::size_t p = 0, t = 0, star = std::string::npos, star_text = 0;
    while (t < text.size()) {
        std::size_t next = p + 1;
        bool one = false;
        if (p < pattern.size() && pattern[p] == '*') {
            // The * takes nothing at first. With *.c on a.c.c, the first .c matches but text is
            // left over, so the * grows from a to a.c and the second .c ends the match.
            star = p++;
            star_text = t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            one = true;
        } else if (p < pattern.size() && pattern[p] == '[') {
            std::size_t at = p + 1;
            const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
            if (negated)
                at++;
            bool in_set = false;
            // A ] in first place is a member of the set, not its end: []a] matches ] or a.
            std::size_t first = at;
            for (; at < pattern.size() && (pattern[at] != ']' || at == first); at++) {
                const unsigned char low = pattern[at];
                unsigned char high = low;
                // A - right before the closing ] is a plain member, so [a-] matches a or -.
                if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
                    high = pattern[at + 2];
                    at += 2;
                }
                const unsigned char c = text[t];
                in_set = in_set || (c >= low && c <= high);
            }
            if (at < pattern.size()) {
                one = in_set != negated;
                next = at + 1;
            } else {
                one = text[t] == '['; // no closing ]: a plain [
            }
        } else {
            one = p < pattern.size() && pattern[p] == text[t];
        }
        if (one) {
            p = next;
            t++;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // The text is used up, and only a * can match the nothing that is left.
    while (p < pattern.size() && pattern[p] == '*')
        p++;
    return p == pattern.size();
}

