// veltro 4.1, the main edition: AT89C flash microcontrollers on the main
// board.
#include "app/entry.h"

int main(int argc, char** argv) { return programentry(argc, argv); }
