/*
 * Builds the program object and returns its event loop's exit code.
 */
#include "tprogram.h"

int main(int argc, char *argv[])
{
    TProgram program(argc, argv);
    return program.run();
}
