// Load files and what converting them must give, shared by the tests of
// the conversion and of the built mkbin.
#ifndef MKBIN_TESTS_LOAD_FILE_CASES_H
#define MKBIN_TESTS_LOAD_FILE_CASES_H

#include "test_support.h"

#include <ostream>
#include <string>
#include <vector>

// Pairs load files written as hex with the image and messages that converting them must give, so
// that several test programs check the same rows. A byte read past the end counts as FF and costs
// one read error, and an FF where a record should begin is bad record 255. The rows that are cut
// short therefore build their messages from read_errors and bad_record, and take their long images
// from hex_run.
struct ConversionCase {
    const char *what;
    const char *load_file; // hex, "|" where a record begins
    std::string image;     // hex
    // The whole text of the messages in order; empty where the conversion must say nothing.
    std::string out;
};

// The hex text of `count` bytes of `byte`, for the long images that a
// count read past the end gives.
inline std::string hex_run(const char *byte, std::size_t count)
{
    // Blanks go between the bytes only, so hex_run("FF", 3) is "FF FF FF", spelled like the other
    // images, which tests compare as text.
    std::string text;
    for (std::size_t i = 0; i < count; i++)
        text += (i == 0 ? "" : " ") + std::string(byte);
    return text;
}

// Counts are stored low byte first. In "0A 00 00 02" the high byte is missing and reads as FF, so
// the count is 0xFF02: one error for that byte, 0xFF02 for the data and one for the next record's
// type.
inline const std::vector<ConversionCase> conversion_cases = {
    {"data, fill, value and data records up to the end record",
     "00 00 | 0A 00 00 03 00 41 42 43 | 0F 00 00 02 00 00 00 |"
     " 16 01 02 03 04 | 0A 00 00 01 00 44 | 05 | 99",
     "41 42 43 00 00 44", ""},
    {"both skip records are passed over whole",
     "00 00 | 07 AA BB CC DD 02 EE FF |"
     " 19 01 00 02 00 00 00 03 00 01 02 03 | 0A 00 00 01 00 7F | 05",
     "7F", ""},
    {"the words opening data and fill records play no part",
     "00 00 | 0A 34 12 01 00 01 | 0F FF FF 01 00 00 00 | 05", "01 00", ""},
    {"fill counts above 65,535 keep their low 16 bits",
     "00 00 | 0F 00 00 05 00 01 00 | 0F 00 00 00 00 01 00 | 05",
     "00 00 00 00 00", ""},
    {"value records 22, 23 and 24 add nothing",
     "00 00 | 16 01 02 03 04 | 17 05 06 07 08 | 18 FF FF FF FF | 05", "",
     ""},
    {"any header bytes, control bytes and FF as data",
     "FF FF | 0A 00 00 04 00 0D 0A 1A FF | 05", "0D 0A 1A FF", ""},
    {"header and end record alone", "00 00 | 05", "", ""},
    {"empty skip blocks and empty records",
     "00 00 | 07 00 00 00 00 00 | 19 00 00 00 00 00 00 00 00 |"
     " 0A 00 00 00 00 | 0F 00 00 00 00 00 00 | 05",
     "", ""},
    {"a bad record ends the conversion",
     "00 00 | 0A 00 00 02 00 11 22 | 06 | 0A 00 00 01 00 33 | 05", "11 22",
     bad_record(6)},
    {"an empty load file", "", "", read_errors(3) + bad_record(255)},
    {"a load file of one header byte", "00", "", read_errors(2) + bad_record(255)},
    {"cut short inside data bytes", "00 00 | 0A 00 00 04 00 41",
     "41 FF FF FF", read_errors(4) + bad_record(255)},
    {"cut short between records", "00 00 | 0A 00 00 01 00 41", "41",
     read_errors(1) + bad_record(255)},
    {"cut short in a byte-counted skip record's count",
     "00 00 | 07 01 02 03 04", "", read_errors(1 + 255 + 1) + bad_record(255)},
    {"cut short in a word-counted skip block",
     "00 00 | 19 00 00 00 00 00 00 02 00 AA", "", read_errors(1 + 1) + bad_record(255)},
    {"cut short in a skipped value", "00 00 | 16 01", "",
     read_errors(3 + 1) + bad_record(255)},
    {"a data count wholly missing copies 65,535 bytes FF", "00 00 | 0A 00 00",
     hex_run("FF", 0xFFFF), read_errors(2 + 0xFFFF + 1) + bad_record(255)},
    {"a data count half missing", "00 00 | 0A 00 00 02", hex_run("FF", 0xFF02),
     read_errors(1 + 0xFF02 + 1) + bad_record(255)},
    {"a fill count wholly missing writes 65,535 zeros", "00 00 | 0F 00 00",
     hex_run("00", 0xFFFF), read_errors(5) + bad_record(255)},
    {"a word-counted skip without its count", "00 00 | 19 00 00 00 00 00 00", "",
     read_errors(2 + 0xFFFF + 1) + bad_record(255)},
};

// GoogleTest finds this by the argument's type and prints the description when a case fails.
inline void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.what; }

#endif
