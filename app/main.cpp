// The program: everything from the command line to the message loop is in ZentrixMain, so
// the tests run the same path.
#include "app/command_line.h"

int main(int argc, char** argv) { return ZentrixMain(argc, argv); }
