// The programs' common entry point (top floor of app/).
#pragma once

// Machine options, then the run; returns the program's return code.
int programentry(int argc, char** argv);
