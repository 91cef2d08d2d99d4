// The command line (top floor of app/): one pass over the DOS-style
// arguments into the run settings, the usage screens, and --fast.
#pragma once

// One pass over the arguments (argv[1] on); shows the usage screen and
// ends with code 1 on any error.
void parsecommandline(int argc, char** argv);
[[noreturn]] void usagescreen();
void partlist();               // --list: name, /D switch, size, programming voltage
void usagetext();              // both screens' text, no bell, no key prompt (--help)
// Takes --fast out of argv (argc shrinks) into rs.fast.
void takefast(int& argc, char** argv);
const char* fasthelp();         // its --help lines
