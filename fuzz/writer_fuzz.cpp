// Properties of mkhdr's texts on any file name and array name: the
// escapes give back every byte, through the C compiler's string and then
// the assembler's, the texts' comments can't be closed by a name, and a
// name is taken exactly when it is an identifier that is no keyword,
// nothing reserved and no name that the compilers or the headers give a
// meaning already; and the same input read as an index's list gives
// entries in the order of their names' bytes, none twice, each name a path
// below the index's folder, or a reason.
#include "embed_text.h"
#include "names.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The plainest reading of a string literal's escapes, as C and the
// assembler both read those that the escapes write: \\, \", \ooo.
std::string unescape(const std::string &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\') {
            bytes += text[i];
        } else if (text[i + 1] >= '0' && text[i + 1] <= '7') {
            bytes += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            bytes += text[++i];
        }
    }
    return bytes;
}

bool identifier_char(char c, bool first)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && c >= '0' && c <= '9');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    // Through C, then through the assembler, every byte comes back.
    std::string literal = c_string(assembler_string(text));
    check(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"');
    std::string body = literal.substr(1, literal.size() - 2);
    check(body.find('\n') == std::string::npos && body.find("??") == std::string::npos);
    for (std::size_t i = 0; i < body.size(); i++)
        check(static_cast<unsigned char>(body[i]) >= 0x20 && static_cast<unsigned char>(body[i]) < 0x7f);
    std::string through_c;
    for (std::size_t i = 0; i < body.size(); i++)
        through_c += body[i] == '?' && i + 1 < body.size() && body[i + 1] == '\\' && body[i + 2] == '?'
                         ? (i++, std::string("?"))
                         : std::string(1, body[i]);
    check(unescape(unescape(through_c)) == text);

    // A name in the first line can't end its comment or its line.
    embedding array;
    array.name = "x";
    array.from = text;
    array.file = text;
    array.prefix = "mkbin";
    std::string declaration = declaration_text(array, {0, 0});
    std::string first = declaration.substr(0, declaration.find('\n'));
    check(first.find("*/") == first.size() - 2);
    std::string definition = definition_text(array, {0, 0});
    check(definition.find("*/") == definition.find(" */\n#define MKBIN_NAME") + 1);
    check((definition.find("\n#define MKBIN_EMBED_FILE") != std::string::npos) ==
          (includable(text) && !turns_direction(text)));

    // The names taken are identifiers; every identifier is taken, or named
    // a keyword, reserved, taken already by the compilers, the C library
    // or mkbin's headers, or too long.
    bool identifier = !text.empty();
    for (std::size_t i = 0; i < text.size(); i++)
        identifier = identifier && identifier_char(text[i], i == 0);
    std::string fault = array_name_fault(text);
    if (!identifier)
        check(fault.find("is not a C identifier") != std::string::npos);
    else
        check(fault.empty() || fault.find("keyword") != std::string::npos ||
              fault.find("reserved") != std::string::npos ||
              fault.find("is a name of the C library or of the compilers") != std::string::npos ||
              fault.find("is a name of mkbin's headers") != std::string::npos ||
              (text.size() > 255 && fault.find("is longer than 255 characters") != std::string::npos));

    std::vector<index_entry> entries;
    if (read_index_list(text, entries).empty()) {
        for (std::size_t i = 0; i < entries.size(); i++) {
            const std::string &name = entries[i].name;
            check(array_name_fault(entries[i].array).empty() && index_name_fault(name).empty());
            check(name.front() != '/' && name.back() != '/' && name.find('\n') == std::string::npos);
            if (i > 0) {
                const std::string &before = entries[i - 1].name;
                const std::size_t common = std::min(before.size(), name.size());
                const int order = std::memcmp(before.data(), name.data(), common);
                check(order < 0 || (order == 0 && before.size() < name.size()));
            }
        }
        embedding index;
        index.name = "x";
        index.prefix = "mkbin";
        const std::string source = index_definition_text(index, entries);
        check(source.find("x_entries[" + std::to_string(entries.empty() ? 1 : entries.size()) + "]") !=
              std::string::npos);
    }
    return 0;
}
