// tvx: lists the directory of a Commodore 1541 disk image.
#include "driver/run_program.h"

int main(int argc, char **argv) { return tvx::runProgram(argc, argv); }
