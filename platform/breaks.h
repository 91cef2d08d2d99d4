// Ctrl-Break and the termination signals. SIGINT (Ctrl-C) sets a flag and
// the program's break handler runs at its next service call (key test or
// read, console output, file access), as DOS ran it, never inside a port
// sequence. SIGTERM, SIGHUP, SIGQUIT and the other ending signals run
// the terminate handler, which ends the run without prompts.
#pragma once
#include <poll.h>

namespace pc {

void breakinit();                              // signal handlers; once
void setbreakhandler(void (*handler)());       // Ctrl-Break; never returns
void setterminatehandler(void (*handler)(int signo));
void servicecheck();                           // run a pending handler
// The terminal hung up: taken as its SIGHUP, which may come after the key
// read has seen the end of the input, or never (a terminal the program
// does not lead). Nothing before breakinit.
void hungup();
void breakrestore();                           // default dispositions back
// True once the run is to end at once: a termination was taken, or a
// signal came while the program was already ending.
bool endasked();
// poll that every handled signal interrupts (-1, EINTR), also one that
// came just before the call; with timeout 0 a plain poll.
int pollsignals(pollfd* fds, nfds_t n, int timeoutms);

}  // namespace pc
