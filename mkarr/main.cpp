/*
 * Has run_frame drive write_array and returns its result as exit status.
 */
#include "array_text.h"
#include "frame.h"

int main(int argc, char **argv)
{
    const ToolProfile profile = {"BIN", "rb", "ARR", "w", " -- error reading input file "};
    return run_frame(argc, argv, profile, write_array);
}
