// veltro-eprom 3.1, the EPROM edition: the AT89C microcontrollers (not the
// AT89C4051) and the 27xx UV EPROMs on the main board.
#include "app/entry.h"

int main(int argc, char** argv) { return programentry(argc, argv); }
