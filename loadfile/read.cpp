// Reading HEX and S-record files: the library reads the records into its
// sparse memory image; the checks it leaves to warnings are faults here.
#include <srecord/input/file/intel.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "loadfile/loadfile.h"
#include "loadfile/srecglue.h"

namespace lf {

namespace {

// NUL bytes or many bytes that no text file holds: a raw image.
bool looksbinary(const std::string& text) {
  size_t n = std::min<size_t>(text.size(), 4096);
  size_t odd = 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return true;
    bool textbyte = (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' ||
                    c == '\f' || c == '\v' || c == 0x1A;
    if (!textbyte) odd++;
  }
  return odd * 10 > n;
}

// The library's "NAME: LINE: [warning: ]TEXT" taken apart.
fault parsemessage(const std::string& name, std::string m) {
  fault f;
  if (m.compare(0, name.size() + 2, name + ": ") == 0) m.erase(0, name.size() + 2);
  size_t digits = 0;
  while (digits < m.size() && std::isdigit(static_cast<unsigned char>(m[digits]))) digits++;
  if (digits > 0 && m.compare(digits, 2, ": ") == 0) {
    f.line = std::strtol(m.c_str(), nullptr, 10);
    m.erase(0, digits + 2);
  }
  if (m.compare(0, 9, "warning: ") == 0) m.erase(0, 9);
  f.what = m;
  return f;
}

long linesof(const std::string& text) {
  long n = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  return text.empty() || text.back() == '\n' ? n : n + 1;
}

// The library stops at the first end-of-file record and reads no
// further: two files joined, or garbage after the end, would pass for the
// first part alone. Only blank lines (and a DOS end-of-file mark) may
// follow it. Called once the records before it were read as sound.
fault afterhexend(const std::string& text) {
  fault f;
  long line = 0;
  bool ended = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view l(text.data() + at, end - at);
    at = end + 1;
    line++;
    const size_t first = l.find_first_not_of(" \t\r\f\v\x1A");
    if (first == std::string_view::npos) continue;
    if (ended) {
      f.line = line;
      f.what = "data after the end-of-file record";
      return f;
    }
    const std::string_view rec = l.substr(first);
    ended = rec.size() >= 9 && rec[0] == ':' && rec[7] == '0' && rec[8] == '1';
  }
  return f;
}

}  // namespace

bool loadmemory(format fmt, const std::string& text, srecord::memory& mem, fault& err) {
  err = fault{};
  if (text.size() > maxtext) {
    err.what = "longer than 64 MB, too long for a record file";
    return false;
  }
  bool binary = looksbinary(text);
  memfile file;
  std::string why;
  if (!file.ready(why) || !file.put(text)) {
    err.what = why.empty() ? "cannot hold the file in memory" : why;
    return false;
  }
  keeper quit;
  try {
    srecord::input::pointer in = fmt == format::ihex
                                     ? srecord::input_file_intel::create(file.name())
                                     : srecord::input_file_motorola::create(file.name());
    in->set_quit(quit);
    mem.reader(in, srecord::defcon_ignore, srecord::defcon_fatal_error);
  } catch (const libraryfault& f) {
    err = parsemessage(file.name(), f.message);
  }
  if (err.what.empty()) {
    // S0 is optional in the format; every other warning is a bad line.
    for (const std::string& m : quit.messages) {
      fault f = parsemessage(file.name(), m);
      if (f.what == "no header record") continue;
      if (f.what == "no execution start address record") f.what = "no S7, S8 or S9 end record";
      err = f;
      break;
    }
  }
  if (err.what.empty() && fmt == format::ihex) err = afterhexend(text);
  if (err.what.empty() && mem.empty()) {
    err.line = linesof(text);
    err.what = "file contains no data";
  }
  // The library counts a line past the last one at the end of the file.
  err.line = std::min(err.line, linesof(text));
  err.binary = binary;
  return err.what.empty();
}

bool readimage(format fmt, const std::string& text, uint32_t limit, image& out, fault& err) {
  out = image{};
  srecord::memory mem;
  if (!loadmemory(fmt, text, mem, err)) return false;
  unsigned long top = mem.get_upper_bound();
  out.length = top > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(top);
  uint32_t kept = std::min(out.length, limit);
  out.bytes.assign(kept, 0xFF);
  for (uint32_t a = 0; a < kept; a++)
    if (mem.set_p(a)) out.bytes[a] = static_cast<uint8_t>(mem.get(a));
  return true;
}

bool readsniffed(const std::string& text, uint32_t limit, image& out, format& fmt) {
  if (text.empty() || (text[0] != ':' && text[0] != 'S')) return false;
  fault err;
  fmt = text[0] == ':' ? format::ihex : format::srec;
  return readimage(fmt, text, limit, out, err);
}

std::string faultline(const char* name, const fault& f) {
  std::string line = std::string(name) + ": ";
  if (f.line > 0) line += "line " + std::to_string(f.line) + ": ";
  line += f.what;
  if (f.binary) line += " (the file looks binary: for a raw image give --format=raw)";
  return line;
}

}  // namespace lf
