#include "image.h"

#include "frame.h"

void start_image(image_writer &writer, std::FILE *out)
{
    writer.out = out;
    writer.used = 0;
}

void flush_image(image_writer &writer)
{
    put_output(writer.out, writer.block.bytes, writer.used);
    writer.used = 0;
}

void report_bad_record(unsigned code)
{
    std::fputs(" -- bad record format on input file", stdout);
    std::printf(" value is %u\n", code);
}
