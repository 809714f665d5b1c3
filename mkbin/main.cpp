/*
 * Hands the load-file converter to run_frame, whose result becomes the exit status.
 */
#include "frame.h"
#include "load_file.h"

int main(int argc, char **argv)
{
    const ToolProfile profile = {"TLD", "rb", "BIN", "wb", nullptr};
    return run_frame(argc, argv, profile, convert_records);
}
