// The conversion of any bytes as a load file must match, image and
// messages, the plainest byte-at-a-time reading of the record table, also
// when the host's reads deliver nothing or fail at chosen points and then
// succeed again, on a stream that can be read ahead (a file) and on one
// that can't (a pipe). The build reads ahead in blocks of a few bytes, so
// that records are cut by a block's end everywhere.
//
// The input: a control byte (bit 0: seekable; bits 1-2: how many faults),
// two bytes per fault (its offset, and its kind in bit 0 of the second),
// then the load file.
#include "load_file.h"

#include "fuzz_support.h"
#include "scripted_host.h"
#include "valid_codes.h"

#include <algorithm>
#include <vector>

namespace {

// What plain byte-at-a-time reading must write: runs of read-error
// messages and the bad-record lines, in order. It asks the host for one
// byte at a time.
struct Plain {
    ScriptedHost host;
    std::string image;
    std::vector<std::pair<std::size_t, int>> messages; // errors, then a code or -1
    bool host_error = false;

    unsigned byte()
    {
        char c;
        ssize_t got = scripted_read(host, &c, 1);
        if (got == 1)
            return static_cast<unsigned char>(c);
        host_error |= got < 0;
        return failed();
    }
    unsigned failed()
    {
        if (messages.empty() || messages.back().second >= 0)
            messages.emplace_back(0, -1);
        messages.back().first++;
        return 0xFF;
    }
    unsigned word()
    {
        unsigned low = byte();
        return low + 256 * byte();
    }
    std::uint32_t value()
    {
        std::uint32_t low = word();
        return low + 65536u * word();
    }
    void skip(unsigned count)
    {
        for (unsigned i = 0; i < count; i++)
            byte();
    }
    void bad_record(int code)
    {
        if (messages.empty() || messages.back().second >= 0)
            messages.emplace_back(0, -1);
        messages.back().second = code;
    }
};

void convert_plainly(Plain &p)
{
    p.byte();
    p.byte();
    for (;;) {
        unsigned code = p.byte();
        if (!is_valid_code(static_cast<int>(code))) {
            p.bad_record(static_cast<int>(code));
            return;
        }
        if (code == 5) {
            return;
        } else if (code == 7) {
            p.value();
            p.skip(p.byte());
        } else if (code == 10) {
            p.word();
            for (unsigned n = p.word(); n > 0; n--)
                p.image += static_cast<char>(p.byte());
        } else if (code == 15) {
            p.word();
            p.image.append(p.value() % 65536, '\0');
        } else if (code == 22 || code == 23 || code == 24) {
            p.value();
        } else if (code == 25) {
            p.word();
            p.value();
            p.skip(p.word());
        } else {
            std::abort(); // a valid code that this model does not know
        }
    }
}

// Whether `text` is exactly what the plain reading says was written.
bool matches(const std::string &text, const Plain &plain)
{
    static const std::string error = " -- error reading input file: ";
    std::size_t at = 0;
    for (const auto &[errors, code] : plain.messages) {
        for (std::size_t i = 0; i < errors; i++, at += error.size())
            if (text.compare(at, error.size(), error) != 0)
                return false;
        if (code >= 0) {
            std::string line = " -- bad record format on input file value is " +
                               std::to_string(code) + "\n";
            if (text.compare(at, line.size(), line) != 0)
                return false;
            at += line.size();
        }
    }
    return at == text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned control = data[0];
    const bool seekable = control & 1;
    const std::size_t fault_count = control >> 1 & 3;
    const std::size_t head = 1 + 2 * fault_count;
    if (size < head)
        return 0;
    const std::string load_file(reinterpret_cast<const char *>(data + head), size - head);
    std::vector<ReadFault> faults;
    for (std::size_t i = 0; i < fault_count; i++)
        faults.push_back({data[1 + 2 * i],
                          data[2 + 2 * i] & 1 ? ReadFault::error : ReadFault::nothing});

    Plain plain{make_scripted_host(load_file, faults), {}, {}};
    convert_plainly(plain);

    ScriptedHost host = make_scripted_host(load_file, faults);
    std::FILE *in = open_scripted_host(&host, seekable);
    char *image_buffer = nullptr;
    std::size_t image_size = 0;
    std::FILE *out = open_memstream(&image_buffer, &image_size);
    std::string name = "fuzz.BIN";
    std::string messages = capture_stdout([&] { convert_records(in, out, name); });
    const bool host_error = std::ferror(in) != 0;
    std::fclose(in);
    std::string image = take_written(out, image_buffer, image_size);

    if (image != plain.image || !matches(messages, plain) || host_error != plain.host_error)
        std::abort();
    return 0;
}
