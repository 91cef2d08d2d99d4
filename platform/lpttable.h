// The real PC's LPT table: LPTn is /dev/parport(n-1), claimed for the run,
// with its base address from /proc; or, for direct I/O, the given base
// addresses opened with ioperm. A port that exists but cannot be used is
// named once with the reason and the fix, and its table word is 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostpc.h"

namespace pc {

struct lptscan {
  std::array<lptport, 4> ports{};
  std::vector<std::string> messages;    // one per port that cannot be used
};

// The port's base address from a base-addr file of /proc (its first
// number, decimal), or 0 when the file gives none.
uint16_t baseaddr(const std::string& path);

// root: the file system root ("" for the real one) under which dev/ and
// proc/ are looked up. The ports found are opened and claimed.
lptscan lpttable(const std::string& root);

// Direct I/O on the given bases (0: none), LPT1..LPT4.
lptscan lptdirect(const std::array<uint16_t, 4>& bases);

// When the process runs setuid or setgid: back to the real ids for good.
// False with msg when that fails.
bool droprights(std::string& msg);

}  // namespace pc
