// tvx: lists the directory of a Commodore disk image, tape or archive.
#include "driver/process_setup.h"
#include "driver/run_program.h"

int main(int argc, char **argv) {
  tvx::prepareProcess();
  return tvx::runProgram(tvx::commandArguments(argc, argv));
}
