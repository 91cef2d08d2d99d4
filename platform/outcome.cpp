// The batch flag and the run's outcome line.
#include "platform/outcome.h"

#include "platform/console.h"
#include "platform/progname.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <string>

namespace pc {

// Collects in one shared record what a run did and why it stopped, then turns that record and the
// return code into one line of text. resultline only reads the record, so the steps and reasons
// must be recorded before it is called. Code 0 lists the finished steps. Code 5 prefers the failed
// check, other codes the recorded reason, and both fall back on a text for the bare code.
outcomestate outcome;

bool batchmode() { return outcome.batch; }

void setbatch(bool on) { outcome.batch = on; }

void resultpart(const std::string& part) { outcome.part = part; }

void resultdone(const std::string& what) {
  if (std::find(outcome.done.begin(), outcome.done.end(), what) == outcome.done.end())
    outcome.done.push_back(what);
}

void resultfailed(const std::string& what) {
  if (outcome.failure.empty()) outcome.failure = what;
}

// Part, reason and the batch flag stay, so a reason once given outlives the cycle.
void resultclear() {
  outcome.failure.clear();
  outcome.done.clear();
}

void resultreason(const std::string& why) {
  if (outcome.reason.empty()) outcome.reason = why;
}

namespace {

// What the code says when nothing more was recorded.
std::string bycode(int code) {
  switch (code) {
    case 1: return "refused";
    case 2: return "stopped by ESC";
    case 3: return "file or board error";
    case 4: return "stopped by Ctrl-C";
    case 5: return "verify found a difference";
    default: break;
  }
  // Codes above 128 carry a signal number: 130 gives signal 2, "SIGINT". A number without a name
  // is printed as digits.
  if (code > 128) {
    const char* name = sigabbrev_np(code - 128);
    return std::string("ended by signal ") + (name ? std::string("SIG") + name : std::to_string(code - 128));
  }
  return "ended with code " + std::to_string(code);
}

}  // namespace

void reasonline(const std::string& text) {
  errprintf("%s: %s\n", progname(), text.c_str());
}

std::string resulttext(const char* fmt, ...) {
  // Longer text is cut to 255 characters, not refused.
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string resultline(int code) {
  std::string line = std::string(progname()) + ": ";
  const std::string part = outcome.part.empty() ? "" : outcome.part + " ";
  if (code == 0) {
    line += "ok " + part;
    if (outcome.done.empty()) line += "nothing asked";
    for (std::size_t i = 0; i < outcome.done.size(); ++i)
      line += (i ? ", " : "") + outcome.done[i];
    return line;
  }
  line += "failed " + part;
  if (code == 5 && !outcome.failure.empty())
    line += outcome.failure;
  else if (code != 5 && !outcome.reason.empty())
    line += outcome.reason;
  else
    line += bycode(code);
  return line;
}

}  // namespace pc
