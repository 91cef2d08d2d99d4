// Batch use (--batch): no key is waited for, and the run ends with one
// line on standard error that a script can parse, saying what the run did
// to the chip or why it failed.
#pragma once
#include <string>
#include <vector>

namespace pc {

struct outcomestate {
  bool batch = false;
  std::string part;               // the part the run was for
  std::vector<std::string> done;  // "erased", "2048 bytes written", ...
  std::string failure;            // the last chip's failed check
  std::string reason;             // why the run stopped before its end
};

extern outcomestate outcome;

bool batchmode();
void setbatch(bool on);
void resultpart(const std::string& part);
void resultdone(const std::string& what);   // each step once, in order
void resultfailed(const std::string& what);
void resultclear();                         // a new cycle: its failure goes
// The first reason given stands: it names the cause, not what followed.
void resultreason(const std::string& why);
// "PROGRAM: ok PART DONE, DONE" or "PROGRAM: failed PART WHAT" for the
// program's return code.
std::string resultline(int code);
// "PROGRAM: text" on standard error, after the console text before it.
void reasonline(const std::string& text);
// printf into a string, for the texts above.
std::string resulttext(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
