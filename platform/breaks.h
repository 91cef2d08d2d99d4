// Ctrl-Break and the termination signals. SIGINT (Ctrl-C) sets a flag and
// the program's break handler runs at its next service call (key test or
// read, console output, file access), as DOS ran it, never inside a port
// sequence. SIGTERM, SIGHUP, SIGQUIT and the other ending signals run
// the terminate handler, which ends the run without prompts, with 128 plus
// the signal's number; so does a fault that the machine's check reports
// (the simulator's state file cut during the run), with its own code.
#pragma once
#include <poll.h>

namespace pc {

void breakinit();        // signal handlers, pending signals forgotten
bool breaksin();         // the handlers are installed
// For an end before the machine is up (usage, --help): a signal taken
// meanwhile ends the process by its default action, as it would have
// without the handlers; else code.
int earlyend(int code);
void setbreakhandler(void (*handler)());       // Ctrl-Break; never returns
void setterminatehandler(void (*handler)(int code));  // ends with code
// Looked at in every service call: nonzero is the code the run must stop
// with at once, through the terminate handler. nullptr: none.
void setfaultcheck(int (*check)());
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
