// Ctrl-Break and the termination signals. SIGINT (Ctrl-C) sets a flag and
// the program's break handler runs at its next service call (key test or
// read, console output, file access), as DOS ran it, never inside a port
// sequence. SIGTERM and SIGHUP likewise run the terminate handler, which
// ends the run without prompts.
#pragma once

namespace pc {

void breakinit();                              // signal handlers; once
void setbreakhandler(void (*handler)());       // Ctrl-Break; never returns
void setterminatehandler(void (*handler)(int signo));
void servicecheck();                           // run a pending handler
void breakrestore();                           // default dispositions back

}  // namespace pc
