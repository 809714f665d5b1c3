/*
 * Turns a command line into the generated C and C++ texts of one embedded file, of the index a
 * list names, or of a whole folder. parse_command_line fills a writer_request, and run_writer
 * sends it down one of three paths. Each path reads its input first, where a fault ends in
 * writer_refused, and then writes the header before the source, where a fault ends in
 * writer_write_failed. Faults travel as strings, empty for success, up to the function that prints
 * them. An output that already holds the same bytes is left untouched, make's rule excepted, so
 * that its time doesn't set off a needless build.
 */
#include "writer.h"

#include "array_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Goes to stdout for --help; a faulty command line gets one message instead, without this text.
const char usage[] =
    "usage: mkhdr [options] NAME FILE HEADER SOURCE\n"
    "       mkhdr --index [--prefix FOLDER] [--private|--dll-export] NAME LIST HEADER SOURCE\n"
    "       mkhdr --folder [walk options] [options] NAME FOLDER HEADER SOURCE\n"
    "  writes HEADER, which declares the array NAME holding the bytes of FILE,\n"
    "  and SOURCE, which defines it; or, with --index, the index NAME of the\n"
    "  files that LIST names, a line each: the array that holds the file (whose\n"
    "  header mkhdr wrote), a blank, and its name in the index; or, with\n"
    "  --folder, the index NAME of the files of FOLDER and their arrays\n"
    "  --items TEXT        mkarr's text of FILE, for compilers with neither\n"
    "                      .incbin nor #embed\n"
    "  --write-items TEXT  the same, written by mkhdr as mkarr writes it\n"
    "  --align N           align the array to N bytes (a power of two up to 4096)\n"
    "  --section NAME      put the array in the section NAME\n"
    "  --null-terminated   one zero byte behind the bytes, and NAME_text\n"
    "  --private           hide the array from what links a shared library\n"
    "  --dll-export        export the array by name from the Windows DLL that\n"
    "                      holds it\n"
    "  --prefix FOLDER     the folder of the include line (default mkbin)\n"
    "  --from TEXT         what the files say they were made from (default FILE)\n"
    "  --index             write an index of arrays, found by their files' names\n"
    "  --folder            FILE is a folder: write the index NAME of its files, and\n"
    "                      SOURCE defines their arrays as well (the options above\n"
    "                      place each one)\n"
    "  --base FOLDER       with --folder: names are paths below FOLDER (default: the\n"
    "                      working folder)\n"
    "  --glob PATTERN      with --folder: take the files whose name PATTERN matches\n"
    "                      (* ? [set]; a folder before a /); default every file\n"
    "  --exclude PATTERN   with --folder: leave the files and folders whose name or\n"
    "                      path below the folder PATTERN matches\n"
    "  --require-match     with --folder: refuse a --glob that takes no file\n"
    "  --depfile FILE      with --folder: write to FILE the rule, as Ninja reads it,\n"
    "                      that HEADER and SOURCE hang on the folders and files read\n"
    "  --make-depfile FILE the same rule for make, whose target is FILE itself,\n"
    "                      written at every run\n";

// The options that take a value, and where it goes.
std::string *value_of(const std::string &option, embedding &array)
{
    // Both options fill the same path, so when several are given the last one decides where the
    // text is and also whether mkhdr writes it.
    if (option == "--items" || option == "--write-items") {
        array.write_items = option == "--write-items";
        return &array.items;
    }
    if (option == "--align")
        return &array.align;
    if (option == "--section")
        return &array.section;
    if (option == "--prefix")
        return &array.prefix;
    if (option == "--from")
        return &array.from;
    return nullptr;
}

// The options of a folder's walk; one given again adds a pattern.
std::string *walk_value_of(const std::string &option, index_walk &walk)
{
    if (option == "--base")
        return &walk.base;
    if (option == "--depfile")
        return &walk.depfile;
    if (option == "--make-depfile")
        return &walk.make_depfile;
    // A pattern option gets a new empty string at the end of its list for the caller to fill. The
    // pointer holds only until that list grows again, so parse_command_line stores the value
    // through it at once.
    std::vector<std::string> *patterns =
        option == "--glob" ? &walk.globs : option == "--exclude" ? &walk.excludes : nullptr;
    if (patterns == nullptr)
        return nullptr;
    patterns->emplace_back();
    return &patterns->back();
}

// Asks for the array's options first and the walk's second; null from both means the option takes
// no value or doesn't exist. The question has effects of its own (it may set write_items or add an
// empty pattern), so ask it once for each argument.
std::string *option_value(const std::string &option, writer_request &request)
{
    std::string *value = value_of(option, request.array);
    return value ? value : walk_value_of(option, request.walk);
}

// Gives null for what is no flag of the array, which lets parse_command_line go on to the options
// with a value.
bool *flag_of(const std::string &option, embedding &array)
{
    if (option == "--null-terminated")
        return &array.null_terminated;
    if (option == "--private")
        return &array.is_private;
    if (option == "--dll-export")
        return &array.dll_export;
    return nullptr;
}

// A name the compiler opens from any folder, with / between folders.
std::string absolute_name(const std::string &name)
{
    // Normalising works on the text alone and follows no links: in the folder /w, data/../img/
    // becomes /w/img/. That form ends in an empty file name, so the step below cuts it to /w/img.
    // The root itself has no relative path and stays as it is, since nothing would be left of its
    // name. Where the working folder can't be found, the name is used as given.
    std::error_code ec;
    fs::path path = fs::absolute(fs::u8path(name), ec);
    if (ec)
        path = fs::u8path(name);
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path.generic_u8string();
}

// Takes the reason from errno, so call it before another call can change that.
std::string why(const std::string &what, const std::string &name)
{
    return "can't " + what + " " + name + ": " + std::strerror(errno);
}

// Mixes one word into one of four lanes, so that the lanes run side by side.
void mix(std::uint64_t &lane, std::uint64_t word)
{
    // From one lane value, two different words never give the same result: the xor, the product
    // with an odd number modulo 2^64 and the xor with the shifted value can each be undone. The
    // product carries bits upward only, and the shift brings the high ones back down.
    lane = (lane ^ word) * 0x100000001b3ULL;
    lane ^= lane >> 29;
}

} // namespace

// Reads options and operands in one pass, in any order, and checks them together afterwards, as
// several checks need the whole line. A fault leaves `request` partly filled. --help ends the
// reading at once with no fault and no operands set, so the caller has to look at `help` before it
// uses anything else.
std::string parse_command_line(const std::vector<std::string> &arguments, writer_request &request)
{
    embedding &array = request.array;
    array.prefix = "mkbin";
    std::vector<std::string> operands;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); i++) {
        const std::string &argument = arguments[i];
        // A lone - and a word such as -x are operands, since options start with two dashes. The
        // first -- is dropped and makes operands of the rest, even of words that look like
        // options.
        if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            operands.push_back(argument);
        } else if (argument == "--") {
            options_end = true;
        } else if (argument == "--help") {
            request.help = true;
            return "";
        } else if (argument == "--index") {
            request.index = true;
        } else if (argument == "--folder" || argument == "--require-match") {
            (argument == "--folder" ? request.walk.folder : request.walk.require_match) = true;
        } else if (bool *flag = flag_of(argument, array)) {
            *flag = true;
        } else if (std::string *value = option_value(argument, request)) {
            // The next argument is the value whatever it looks like: --from --private sets the
            // text to --private, and the step of `i` keeps that word from being read as a flag
            // too.
            if (i + 1 == arguments.size())
                return "the option " + argument + " needs a value";
            *value = arguments[++i];
        } else {
            return "no option " + argument;
        }
    }
    if (operands.size() != 4)
        return "give NAME, FILE, HEADER and SOURCE (see mkhdr --help)";
    array.name = operands[0];
    request.header = operands[2];
    request.source = operands[3];
    // `from` keeps FILE as it was typed, while `file` becomes absolute, because the compiler may
    // run in another folder.
    if (array.from.empty())
        array.from = operands[1];
    array.file = absolute_name(operands[1]);
    std::string fault = array_name_fault(array.name);
    if (!fault.empty())
        return fault + ": give the array another name";
    // An empty align or section counts as not given and isn't checked. The prefix is checked in
    // any case: it starts as mkbin, so it is empty only when the command line made it so.
    if (!array.align.empty() && !(fault = align_fault(array.align)).empty())
        return fault;
    if (!array.section.empty() && !(fault = section_fault(array.section)).empty())
        return fault;
    if (!(fault = prefix_fault(array.prefix)).empty())
        return fault;
    if (!array.items.empty()) {
        array.items = absolute_name(array.items);
        if (!includable(array.items))
            return "the array text " + array.items + " can't be named in an #include line";
    }
    if (array.is_private && array.dll_export)
        return "an array is --private or --dll-export, not both";
    if (request.header == request.source)
        return "HEADER and SOURCE are the same file";
    const index_walk &walk = request.walk;
    // Without --folder these options would have no effect, so they are refused rather than
    // ignored.
    if (!walk.folder && (!walk.base.empty() || !walk.globs.empty() || !walk.excludes.empty() ||
                         walk.require_match || !walk.depfile.empty() || !walk.make_depfile.empty()))
        return "--base, --glob, --exclude, --require-match and the depfiles choose and follow the "
               "files of a folder: give --folder";
    if (walk.folder && !array.items.empty())
        return "an index of a folder defines its arrays by .incbin or #embed, without --items";
    const auto bad_glob = std::find_if(walk.globs.begin(), walk.globs.end(), [](const std::string &glob) {
        return glob.empty() || glob.back() == '/' ||
               glob.substr(0, glob.rfind('/') + 1).find_first_of("*?[") != std::string::npos;
    });
    if (bad_glob != walk.globs.end())
        return "the pattern '" + *bad_glob + "' is not a file's name, after a folder of plain names";
    // A folder's index defines its arrays itself, so it may carry --align, --section and
    // --null-terminated. The index of a list defines none, and there the same options are refused.
    if (walk.folder)
        request.index = true;
    else if (request.index && (!array.items.empty() || !array.align.empty() || !array.section.empty() ||
                               array.null_terminated))
        return "an index takes no option but --prefix, --private and --dll-export: its files' "
               "arrays take theirs";
    return "";
}

// Hashes the file in four lanes of 8-byte words and folds them into one value at the end. `facts`
// is complete only when the result is empty: a failed read leaves the size counted so far.
std::string read_file_facts(const std::string &path, file_facts &facts)
{
    std::error_code ec;
    // On Linux fopen opens a folder for reading and only the read fails, so a folder is told apart
    // first. A path that can't be looked at counts as no folder here and gets its message from
    // fopen.
    if (fs::is_directory(fs::u8path(path), ec))
        return path + " is a folder, not a file";
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return why("open", path);
    // The lanes start from different values, so the same word leaves a different trace in each.
    std::uint64_t lanes[4] = {0xcbf29ce484222325ULL, 1, 2, 3};
    // The size is a multiple of 32, so a full buffer is mixed whole. At most 31 bytes stay behind,
    // and fread is asked for at least 65505; a request for 0 bytes would look like the end of the
    // file.
    std::vector<unsigned char> buffer(1 << 16);
    unsigned char *block = buffer.data();
    // Whole groups of four words are mixed as they come; the bytes of a
    // group that a read cut short wait for the next, so the hash does not
    // hang on how the reads fall.
    std::size_t held = 0, got;
    facts.size = 0;
    while ((got = std::fread(block + held, 1, buffer.size() - held, in)) > 0) {
        facts.size += got;
        held += got;
        // Rounds down to whole groups: of 100 bytes held, 96 are mixed, and the last 4 move to the
        // front and wait for the next read.
        std::size_t whole = held / 32 * 32;
        for (std::size_t at = 0; at < whole; at += 32)
            for (std::size_t lane = 0; lane < 4; lane++) {
                std::uint64_t word;
                // memcpy reads a word from a byte buffer without breaking the aliasing rules. The
                // word has the machine's byte order, and the hash follows it.
                std::memcpy(&word, block + at + 8 * lane, 8);
                mix(lanes[lane], word);
            }
        // With fewer than 32 bytes held, `whole` is 0 and both ranges are the same, which memmove
        // allows and memcpy doesn't.
        std::memmove(block, block + whole, held - whole);
        held -= whole;
    }
    // The last 0 to 31 bytes go to the lanes in turn, byte 5 to lane 1. The added bit turns a zero
    // byte into the word 0x100, so no byte is mixed in as a plain 0.
    for (std::size_t at = 0; at < held; at++)
        mix(lanes[at % 4], block[at] | 0x100U);
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        return why("read", path);
    // The size is the start value, and the lanes are mixed in one after the other, so their order
    // counts as well.
    facts.hash = facts.size;
    for (std::uint64_t lane : lanes)
        mix(facts.hash, lane);
    return "";
}

namespace {

// What `path` holds, into `text`; gives why it can't be read, or empty.
std::string read_text(const std::string &path, std::string &text)
{
    // After a failed read `text` keeps the bytes that came before it, so go by the returned fault
    // and not by the text.
    text.clear();
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return why("open", path);
    char block[1 << 12];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0)
        text.append(block, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return failed ? why("read", path) : "";
}

// What `path` holds, or nothing where it can't be read.
std::string held_text(const std::string &path)
{
    // A missing file and an empty one look alike here. Callers that compare texts have to tell the
    // two apart themselves, as write_if_changed and replace_if_changed do.
    std::string text;
    return read_text(path, text).empty() ? text : std::string();
}

// Writes `path` through a file beside it: `write` fills that file, which
// takes the name at the end where it holds other bytes than `path`.
template <typename writer>
std::string replace_if_changed(const std::string &path, const char *mode, writer write)
{
    // `ec` is not looked at after the folders are made: if they are missing, the fopen below fails
    // and gives the reason.
    std::error_code ec;
    fs::path target = fs::u8path(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // The temporary file stands in the target's own folder, so the rename stays within one file
    // system and needs no copy.
    std::string temporary = path + ".new";
    std::FILE *out = std::fopen(temporary.c_str(), mode);
    if (!out)
        return why("write", path);
    bool written = write(out) && !std::ferror(out);
    // fclose comes first in the condition, so the stream is closed even after a failed write. Its
    // result counts too, because buffered bytes may reach the disk only now.
    written = std::fclose(out) == 0 && written;
    // Compares the two files as they stand on disk, after any line end conversion of the mode "w".
    // The test for existence matters for an empty result: a missing target reads as empty too and
    // would otherwise never be created.
    if (written && held_text(temporary) == held_text(path) && fs::exists(target, ec)) {
        std::remove(temporary.c_str());
        return "";
    }
    if (written) {
        // The rename replaces a target that exists, so until then the old file keeps its full
        // text.
        fs::rename(fs::u8path(temporary), target, ec);
        written = !ec;
    }
    if (!written) {
        // The message is built before the removal, which may change errno.
        std::string message = why("write", path);
        std::remove(temporary.c_str());
        return message;
    }
    return "";
}

// mkarr's text of `file`, whose array is `name`, as mkarr writes it.
std::string write_items(const std::string &file, const std::string &items, const std::string &name)
{
    // The input is opened before any output is touched, so a file that can't be opened leaves the
    // old text in place.
    std::FILE *in = std::fopen(file.c_str(), "rb");
    if (!in)
        return why("open", file);
    std::string fault = replace_if_changed(items, "w", [&](std::FILE *out) {
        // write_array cuts the last extension off the name it is given and changes that string, so
        // it gets a copy with an extension to lose: img goes in as img.ARR and the array is called
        // img.
        std::string array_name = name + ".ARR";
        write_array(in, out, array_name);
        // After a failed read write_array still ends the text properly, so the stream's error flag
        // is the only sign that items are missing. Giving false here keeps such a text from
        // replacing the old one.
        return !std::ferror(in);
    });
    std::fclose(in);
    return fault;
}

} // namespace

std::string write_if_changed(const std::string &path, const std::string &text)
{
    // The usual case of an unchanged text ends here without a temporary file. An empty text goes
    // on, since held_text gives the same for a missing file, and replace_if_changed settles which
    // it is.
    if (held_text(path) == text && !text.empty())
        return "";
    return replace_if_changed(path, "wb", [&](std::FILE *out) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
}

namespace {

// True when a pattern of `patterns` matches the last part of `path` (with
// / between folders) or all of it.
bool matches_any(const std::vector<std::string> &patterns, const std::string &path)
{
    // For sub/a.o the pattern *.o is tried on a.o and on sub/a.o, so a bare name such as build
    // excludes at any depth, and sub/a.o just the one path. Without a slash the name is the whole
    // path.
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

// `path`'s name below `base`, or why it has none.
std::string name_below(const fs::path &path, const fs::path &base, std::string &name)
{
    // Compares the paths as text. With the base /w, /w/img/a.png gets the name img/a.png; with the
    // base /w/src it would be ../img/a.png, which is refused. The result is empty when one path is
    // absolute and the other isn't.
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return path.generic_u8string() + " is not below the base folder " + base.generic_u8string() +
               ": give --base";
    name = relative.generic_u8string();
    const std::string fault = index_name_fault(name);
    return fault.empty() ? "" : fault + ", of " + path.generic_u8string() + ", can't be in an index";
}

} // namespace

// Walks the folder, keeps the files that no exclude and at least one glob matches, and names,
// hashes and lists each one. `folder` has to be absolute, as write_folder_index passes it, because
// names are taken against an absolute base. On a fault the two lists may be half filled.
std::string find_folder_files(const std::string &folder, const std::string &index, const index_walk &walk,
                              std::vector<folder_entry> &entries, std::vector<std::string> &inputs)
{
    entries.clear();
    inputs.clear();
    std::error_code ec;
    const fs::path root = fs::u8path(folder);
    const fs::path base = fs::u8path(absolute_name(walk.base.empty() ? "." : walk.base));
    if (!fs::is_directory(root, ec))
        return "the folder " + folder + (fs::exists(root, ec) ? " is not a folder" : " does not exist");
    const std::vector<std::string> globs = walk.globs.empty() ? std::vector<std::string>{"*"} : walk.globs;
    std::vector<bool> took(globs.size(), false);
    // Folders count as inputs because a file added or removed changes the time of its folder, and
    // no time of a file already known.
    inputs.push_back(root.generic_u8string());
    fs::recursive_directory_iterator at(root, ec), end;
    // A failed step sets `ec`, which ends the loop and is reported behind it, so a folder read in
    // part never passes for a whole one.
    for (; !ec && at != end; at.increment(ec)) {
        const fs::path &path = at->path();
        const std::string below = path.lexically_relative(root).generic_u8string();
        // The kind of an entry has an error code of its own, so a link that leads nowhere is
        // passed over and doesn't end the walk.
        std::error_code kind;
        const bool link = at->is_symlink(kind);
        if (at->is_directory(kind)) {
            // is_directory follows links, so a link to a folder arrives here as well. Neither it
            // nor an excluded folder is entered or becomes an input; a change inside them has no
            // effect on the index.
            if (link || matches_any(walk.excludes, below))
                at.disable_recursion_pending();
            else
                inputs.push_back(path.generic_u8string());
            continue;
        }
        if (!at->is_regular_file(kind) || matches_any(walk.excludes, below))
            continue;
        bool taken = false;
        // The loop goes on after a match, so that each glob that takes the file is marked. With a
        // stop at the first, --require-match would refuse a glob whose files an earlier one takes
        // too.
        for (std::size_t i = 0; i < globs.size(); i++)
            if (takes(globs[i], below))
                taken = took[i] = true;
        if (!taken)
            continue;
        folder_entry entry;
        std::string fault = name_below(path, base, entry.entry.name);
        if (fault.empty())
            fault = read_file_facts(path.u8string(), entry.facts);
        if (!fault.empty())
            return fault;
        entry.entry.array = index_array_name(index, entry.entry.name);
        entry.file = path.generic_u8string();
        entries.push_back(entry);
        inputs.push_back(entry.file);
    }
    if (ec)
        return "can't read the folder " + folder + ": " + ec.message();
    for (std::size_t i = 0; walk.require_match && i < globs.size(); i++)
        if (!took[i])
            return "no file of " + folder + " matches '" + globs[i] + "'";
    // The walk's order is unspecified. Sorting makes the same files give the same texts, without
    // which write_if_changed would rewrite unchanged outputs.
    std::sort(entries.begin(), entries.end(),
              [](const folder_entry &a, const folder_entry &b) { return a.entry.name < b.entry.name; });
    std::sort(inputs.begin(), inputs.end());
    return "";
}

namespace {

// The index of a folder's files, their arrays, and the rule of what it
// was made of, written last, at every run: make takes it for the time
// the index was last made.
int write_folder_index(const writer_request &request, std::FILE *messages)
{
    std::vector<folder_entry> entries;
    std::vector<std::string> inputs;
    const embedding &index = request.array;
    // The whole folder is read before the first output, so a refused one leaves the old files as
    // they were.
    std::string fault = find_folder_files(index.file, index.name, request.walk, entries, inputs);
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_refused;
    }
    fault = write_if_changed(request.header, index_declaration_text(index, entries.size()));
    if (fault.empty())
        fault = write_if_changed(request.source, folder_index_definition_text(index, entries));
    // make takes its rule's time for the time the index was last made, so
    // it is written at every run.
    const index_walk &walk = request.walk;
    if (fault.empty() && !walk.depfile.empty())
        fault = write_if_changed(walk.depfile, depfile_text({request.header, request.source}, inputs, false));
    if (fault.empty() && !walk.make_depfile.empty()) {
        // With the old file gone, write_if_changed finds nothing equal to keep, and the rule gets
        // a new time even when its text is the same. HEADER and SOURCE may keep their old times,
        // so they couldn't tell make that the run took place.
        std::remove(walk.make_depfile.c_str());
        fault = write_if_changed(walk.make_depfile, depfile_text({walk.make_depfile}, inputs, true));
    }
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_write_failed;
    }
    return writer_done;
}

// The index that the request's list names.
int write_index(const writer_request &request, std::FILE *messages)
{
    std::error_code ec;
    std::string fault;
    std::vector<index_entry> entries;
    std::string list;
    // Each step runs only if the one before gave no fault. A list that doesn't exist gets the same
    // message as one that is a folder.
    if (!fs::is_regular_file(fs::u8path(request.array.file), ec))
        fault = "the list " + request.array.file + " is not a file";
    else if ((fault = read_text(request.array.file, list)).empty())
        fault = read_index_list(list, entries);
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_refused;
    }
    const embedding &index = request.array;
    fault = write_if_changed(request.header, index_declaration_text(index, entries.size()));
    if (fault.empty())
        fault = write_if_changed(request.source, index_definition_text(index, entries));
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_write_failed;
    }
    return writer_done;
}

} // namespace

int run_writer(const std::vector<std::string> &arguments, std::FILE *messages)
{
    writer_request request;
    std::string fault = parse_command_line(arguments, request);
    // Looked at before the request is used, as --help leaves the operands unset. The flush brings
    // out a failed write of the text while the exit status can still tell it.
    if (request.help) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? writer_done : writer_write_failed;
    }
    // Tested before `index`, which parse_command_line sets for a folder too; the other way round
    // the folder would be read as a list.
    if (fault.empty() && request.walk.folder)
        return write_folder_index(request, messages);
    if (fault.empty() && request.index)
        return write_index(request, messages);
    file_facts facts;
    if (fault.empty())
        fault = read_file_facts(request.array.file, facts);
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_refused;
    }
    // From here on the first fault skips the remaining steps. Outputs already replaced stay, each
    // with its full text.
    if (request.array.write_items)
        fault = write_items(request.array.file, request.array.items, request.array.name);
    if (fault.empty())
        fault = write_if_changed(request.header, declaration_text(request.array, facts));
    if (fault.empty())
        fault = write_if_changed(request.source, definition_text(request.array, facts));
    if (!fault.empty()) {
        std::fprintf(messages, "mkhdr: %s\n", fault.c_str());
        return writer_write_failed;
    }
    return writer_done;
}
