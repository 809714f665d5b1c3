/*
 * Turns a command line into a header and a source, for one array, for an index read from a list,
 * or for an index of a folder's files. run_writer has parse_command_line fill a writer_request and
 * check it, then passes it to one of three writers. Each of them first gathers its inputs and runs
 * the checks, and starts to write only when no fault was found, which is what separates
 * writer_refused from writer_write_failed. Faults travel as strings, empty for success, so steps
 * are chained by testing fault.empty() and the first fault is the one that say prints.
 */
#include "writer.h"

#include "array_text.h"
#include "depfiles.h"
#include "names.h"
#include "outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>

namespace {

// The first fault that `check` finds in `items`, or empty.
template <typename Items, typename Check>
std::string first_fault(const Items &items, Check check)
{
    // The search stops at the first item with a fault, so check may not be called for the later
    // ones, and the user sees one message at a time.
    std::string fault;
    const bool found = std::any_of(items.begin(), items.end(), [&](const auto &item) {
        fault = check(item);
        return !fault.empty();
    });
    return found ? fault : std::string();
}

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
    // Both options fill the same field, and the one given last wins: after --items a --write-items
    // b, items is b and write_items is true.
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
    std::vector<std::string> *patterns =
        option == "--glob" ? &walk.globs : option == "--exclude" ? &walk.excludes : nullptr;
    if (patterns == nullptr)
        return nullptr;
    // The new empty pattern is the place the value goes to. The pointer holds only until the
    // vector grows again, so the caller has to fill it before it looks up another option.
    patterns->emplace_back();
    return &patterns->back();
}

std::string *option_value(const std::string &option, writer_request &request)
{
    // A lookup can change the request, by setting write_items or adding a pattern, so it is made
    // once for each option, when its value is about to be stored.
    std::string *value = value_of(option, request.array);
    return value ? value : walk_value_of(option, request.walk);
}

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

} // namespace

std::string parse_command_line(const std::vector<std::string> &arguments, writer_request &request)
{
    embedding &array = request.array;
    // Set before the loop so that --prefix can replace it.
    array.prefix = "mkbin";
    std::vector<std::string> operands;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); i++) {
        const std::string &argument = arguments[i];
        // Only a leading -- makes an option: - and -x are operands, and so is everything behind a
        // bare --.
        if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            operands.push_back(argument);
        } else if (argument == "--") {
            options_end = true;
        } else if (argument == "--help") {
            // Help ends the parse at once, before the operands are counted, so mkhdr --help works
            // alone. A bad option in front of it is still reported instead.
            request.help = true;
            return "";
        } else if (argument == "--index") {
            request.index = true;
        } else if (argument == "--folder" || argument == "--require-match") {
            (argument == "--folder" ? request.walk.folder : request.walk.require_match) = true;
        } else if (bool *flag = flag_of(argument, array)) {
            *flag = true;
        } else if (std::string *value = option_value(argument, request)) {
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with --; only the end of the command line is refused.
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
    // The default is FILE as the user spelled it, not the absolute name made below, so the text
    // written doesn't depend on where the folder stands.
    if (array.from.empty())
        array.from = operands[1];
    array.file = absolute_name(operands[1]);
    std::string fault = array_name_fault(array.name);
    if (!fault.empty())
        return fault + ": give the array another name";
    // An empty string stands for an option not given, here and for the section and the items
    // below, so these checks run only on a value.
    if (!array.align.empty() && !(fault = align_fault(array.align)).empty())
        return fault;
    if (!array.section.empty() && !(fault = section_fault(array.section)).empty())
        return fault;
    // The prefix is checked without such a test, since it has a default.
    if (!(fault = prefix_fault(array.prefix)).empty())
        return fault;
    if (!array.items.empty()) {
        // Made absolute first, because the check has to see the name in the form that is kept in
        // the request.
        array.items = absolute_name(array.items);
        if (!includable(array.items))
            return "the array text " + array.items + " can't be named in an #include line";
    }
    if (array.is_private && array.dll_export)
        return "an array is --private or --dll-export, not both";
    // This catches only the same spelling; h.h and ./h.h get past it and are left to
    // outputs_fault, which compares files.
    if (request.header == request.source)
        return "HEADER and SOURCE are the same file";
    const index_walk &walk = request.walk;
    // These options have an effect only in a folder's walk, so they are refused here rather than
    // silently ignored.
    if (!walk.folder && (!walk.base.empty() || !walk.globs.empty() || !walk.excludes.empty() ||
                         walk.require_match || !walk.depfile.empty() || !walk.make_depfile.empty()))
        return "--base, --glob, --exclude, --require-match and the depfiles choose and follow the "
               "files of a folder: give --folder";
    if (walk.folder && !array.items.empty())
        return "an index of a folder defines its arrays by .incbin or #embed, without --items";
    // Only globs are checked this way: an exclude is matched against the whole path, so it may
    // have wildcards in its folders.
    if (!(fault = first_fault(walk.globs, glob_fault)).empty())
        return fault;
    // A folder is an index too, but it may keep --align, --section and --null-terminated, because
    // it defines the arrays itself. A plain index only refers to arrays made elsewhere, so it
    // refuses them.
    if (walk.folder)
        request.index = true;
    else if (request.index && (!array.items.empty() || !array.align.empty() || !array.section.empty() ||
                               array.null_terminated))
        return "an index takes no option but --prefix, --private and --dll-export: its files' "
               "arrays take theirs";
    return "";
}

namespace {

std::string why(const std::string &what, const std::string &name)
{
    return "can't " + what + " " + name + ": " + std::strerror(errno);
}

// One line on `messages`, whatever the names in it hold.
void say(std::FILE *messages, const std::string &fault)
{
    std::fprintf(messages, "mkhdr: %s\n", one_line(fault).c_str());
}

// What the list at `path` holds, into `text`; gives why it can't be read,
// or empty.
std::string read_list(const std::string &path, std::string &text)
{
    text.clear();
    // Checked before opening, since opening a FIFO could wait for a writer, and a folder may open
    // and fail only when read.
    if (kind_of(path) != file_kind::regular)
        return "the list " + path + " is not a file";
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return why("open", path);
    char block[1 << 12];
    std::size_t got;
    // Appending by count keeps zero bytes in the text, so what follows them in the list isn't
    // lost.
    while ((got = std::fread(block, 1, sizeof block, in)) > 0)
        text.append(block, got);
    // fread gives 0 both at the end and on an error; ferror tells them apart, so that half a list
    // isn't taken for a whole one.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return failed ? why("read", path) : "";
}

// mkarr's text of `file`, whose array is `name`, as mkarr writes it.
std::string write_items(const std::string &file, const std::string &items, const std::string &name)
{
    std::FILE *in = std::fopen(file.c_str(), "rb");
    if (!in)
        return why("open", file);
    // The filler reads from in while write_stream_if_changed runs, so in is closed only after that
    // call.
    std::string fault = write_stream_if_changed(items, "w", [&](std::FILE *out) {
        // The text carries the array's name with .ARR behind it: prog becomes prog.ARR.
        std::string array_name = name + ".ARR";
        write_array(in, out, array_name);
        // A read error makes the filler return false, which is how a stream_filler says that its
        // text is not to be relied on.
        return !std::ferror(in);
    });
    std::fclose(in);
    return fault;
}

// What the request writes, each under the name it has in the help.
std::vector<named_file> outputs_of(const writer_request &request)
{
    // check_outputs sees only what is listed here, so a new kind of output has to be added to this
    // list, or it could overwrite an input unnoticed.
    std::vector<named_file> outputs = {{"HEADER", request.header}, {"SOURCE", request.source}};
    if (request.array.write_items)
        outputs.push_back({"the text of --write-items", request.array.items});
    if (!request.walk.depfile.empty())
        outputs.push_back({"the --depfile", request.walk.depfile});
    if (!request.walk.make_depfile.empty())
        outputs.push_back({"the --make-depfile", request.walk.make_depfile});
    return outputs;
}

// Why the request can't write its outputs, which must be neither one of
// `inputs`, nor one another, nor a file that the walk of its folder would
// take.
std::string check_outputs(const writer_request &request, const std::vector<named_file> &inputs)
{
    const std::vector<named_file> outputs = outputs_of(request);
    std::string fault = outputs_fault(outputs, inputs);
    // The second check needs a folder's walk; for one array or a list, the comparison of files is
    // all there is.
    if (!fault.empty() || !request.walk.folder)
        return fault;
    // An output inside the folder would become an input of the next run: with --glob *.h, a HEADER
    // in the folder would be put into its own index. The test goes by the path, so it also catches
    // an output that doesn't exist yet.
    return first_fault(outputs, [&](const named_file &output) {
        return walk_would_take(request.array.file, request.walk, output.path)
                   ? output.role + " " + output.path + " is in the folder " + request.array.file +
                         ", whose index would take it"
                   : std::string();
    });
}

// Why a depfile can't name what the index hangs on.
std::string check_depfiles(const writer_request &request, const std::vector<std::string> &inputs)
{
    const index_walk &walk = request.walk;
    const auto ninja_fault = [](const std::string &path) { return depfile_fault(path, depfile_reader::ninja); };
    const auto make_fault = [](const std::string &path) { return depfile_fault(path, depfile_reader::make); };
    std::string fault;
    // The names the user gave are checked before those the walk found. In the Ninja rule the
    // targets are HEADER and SOURCE; in the make rule it is the depfile itself, so that name is
    // checked below for make.
    if (!walk.depfile.empty())
        fault = first_fault(std::vector<std::string>{request.header, request.source}, ninja_fault);
    if (fault.empty() && !walk.make_depfile.empty())
        fault = make_fault(walk.make_depfile);
    if (fault.empty() && !walk.depfile.empty())
        fault = first_fault(inputs, ninja_fault);
    if (fault.empty() && !walk.make_depfile.empty())
        fault = first_fault(inputs, make_fault);
    return fault;
}

// The index of a folder's files, their arrays, and the rules of what it
// was made of.
int write_folder_index(const writer_request &request, std::FILE *messages)
{
    std::vector<folder_entry> entries;
    std::vector<std::string> inputs;
    const embedding &index = request.array;
    // index.file is the folder here, already made absolute by parse_command_line, and index.name
    // goes into the names of the arrays.
    std::string fault = find_folder_files(index.file, index.name, request.walk, entries, inputs);
    std::vector<named_file> read;
    // Only the files go into read, with the identity found when they were read; the folders are in
    // inputs alone, which the depfiles need.
    std::transform(entries.begin(), entries.end(), std::back_inserter(read),
                   [](const folder_entry &entry) { return named_file{"the file", entry.file, entry.facts.identity}; });
    if (fault.empty())
        fault = check_outputs(request, read);
    // The depfiles' names are checked before the first write, so a path that a rule can't hold
    // stops the run with HEADER and SOURCE untouched.
    if (fault.empty())
        fault = check_depfiles(request, inputs);
    if (!fault.empty()) {
        say(messages, fault);
        return writer_refused;
    }
    fault = write_if_changed(request.header, index_declaration_text(index, entries.size()));
    if (fault.empty())
        fault = write_if_changed(request.source, folder_index_definition_text(index, entries));
    const index_walk &walk = request.walk;
    // inputs comes sorted from the walk, so an unchanged folder gives the same text and this file
    // is left alone.
    if (fault.empty() && !walk.depfile.empty())
        fault = write_if_changed(walk.depfile,
                                 depfile_text({request.header, request.source}, inputs, depfile_reader::ninja));
    // make takes its rule's time for the time the index was last made, so
    // it is written at every run, and last.
    if (fault.empty() && !walk.make_depfile.empty())
        fault = write_always(walk.make_depfile, depfile_text({walk.make_depfile}, inputs, depfile_reader::make));
    // A fault here can leave the earlier outputs already written, as when SOURCE fails after
    // HEADER.
    if (!fault.empty()) {
        say(messages, fault);
        return writer_write_failed;
    }
    return writer_done;
}

// The index that the request's list names.
int write_index(const writer_request &request, std::FILE *messages)
{
    std::vector<index_entry> entries;
    std::string list;
    std::string fault = read_list(request.array.file, list);
    if (fault.empty())
        fault = read_index_list(list, entries);
    // Checked after the list is read and parsed but before any write, so the list can't be
    // overwritten by an output that leads to it.
    if (fault.empty())
        fault = check_outputs(request, {{"LIST", request.array.file}});
    if (!fault.empty()) {
        say(messages, fault);
        return writer_refused;
    }
    const embedding &index = request.array;
    // The header needs only the number of entries; the entries themselves go into the source.
    fault = write_if_changed(request.header, index_declaration_text(index, entries.size()));
    if (fault.empty())
        fault = write_if_changed(request.source, index_definition_text(index, entries));
    if (!fault.empty()) {
        say(messages, fault);
        return writer_write_failed;
    }
    return writer_done;
}

// One array's header and source, and its text where mkhdr writes it.
int write_array_files(const writer_request &request, std::FILE *messages)
{
    const embedding &array = request.array;
    file_facts facts;
    std::string fault = read_file_facts(array.file, facts);
    // When the read failed, the identity may be empty, but then the check below is skipped and the
    // first fault is reported.
    std::vector<named_file> read = {{"FILE", array.file, facts.identity}};
    // With --items the text is read, so it counts as an input; with --write-items it is an output,
    // listed by outputs_of, and naming it here as well would make it clash with itself.
    if (!array.items.empty() && !array.write_items)
        read.push_back({"the text of --items", array.items});
    if (fault.empty())
        fault = check_outputs(request, read);
    if (!fault.empty()) {
        say(messages, fault);
        return writer_refused;
    }
    // The text comes first, so if it can't be written, HEADER and SOURCE keep what they held.
    if (array.write_items)
        fault = write_items(array.file, array.items, array.name);
    if (fault.empty())
        fault = write_if_changed(request.header, declaration_text(array, facts));
    if (fault.empty())
        fault = write_if_changed(request.source, definition_text(array, facts));
    if (!fault.empty()) {
        say(messages, fault);
        return writer_write_failed;
    }
    return writer_done;
}

} // namespace

int run_writer(const std::vector<std::string> &arguments, std::FILE *messages)
{
    writer_request request;
    const std::string fault = parse_command_line(arguments, request);
    // Help is asked for on purpose, so it goes to stdout and not to messages, and it is looked at
    // before any fault.
    if (request.help) {
        std::fputs(usage, stdout);
        // Output to stdout is buffered, so a full disk or a closed pipe may show only at the
        // flush; without it the run would report success.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? writer_done : writer_write_failed;
    }
    if (!fault.empty()) {
        say(messages, fault);
        return writer_refused;
    }
    // The folder has to be tested before index, because parse_command_line sets index for a folder
    // as well, and write_index would then try to read the folder as a list.
    if (request.walk.folder)
        return write_folder_index(request, messages);
    return request.index ? write_index(request, messages) : write_array_files(request, messages);
}
