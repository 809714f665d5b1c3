/*
 * Passes on the arguments behind the program's name; faults go to stderr.
 */
#include "writer.h"

#include <cstdio>

int main(int argc, char **argv)
{
    return run_writer(std::vector<std::string>(argv + 1, argv + argc), stderr);
}
