// The real PC's LPT table: LPTn is /dev/parport(n-1), opened at start-up
// with its base address from /proc and claimed when the program first
// reads its table word; or, for direct I/O, the given base addresses
// opened with ioperm. A port that exists but cannot be used is named once,
// with the reason and the fix, when the program first looks at it; its
// table word is 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/hostpc.h"

namespace pc {

// The port's base address from a base-addr file of /proc (its first
// number, decimal), or 0 when the file gives none.
uint16_t baseaddr(const std::string& path);

// root: the file system root ("" for the real one) under which dev/ and
// proc/ are looked up. The device files found are opened, not claimed; a
// port that cannot be opened keeps its reason in problem.
std::array<lptport, 4> lpttable(const std::string& root);

// Direct I/O on the given bases (0: none), LPT1..LPT4.
std::array<lptport, 4> lptdirect(const std::array<uint16_t, 4>& bases);

// PPEXCL and PPCLAIM on an opened port n (0 for LPT1). False with the
// reason in problem, the device file closed and the base 0.
bool lptclaim(lptport& p, int n);

// The table word of LPTn+1 on the real PC: at the first look the port is
// claimed, or its problem printed.
uint16_t lptword(int n);

// The process runs with more rights than its user's: set-user-ID or
// set-group-ID, or file capabilities.
bool raisedrights();

// For direct I/O with raised rights: the first of bases (0: none) that is
// neither a parallel port the kernel lists under root's
// /proc/sys/dev/parport nor one of the legacy bases 378h, 278h and 3BCh,
// with why it is refused; empty when all may be used.
std::string lptrefused(const std::array<uint16_t, 4>& bases, const std::string& root);

// When the process runs setuid or setgid: back to the real ids for good;
// then a user other than root gives up every capability (file or ambient
// ones). False with msg when that fails.
bool droprights(std::string& msg);

}  // namespace pc
