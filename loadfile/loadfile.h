// Load files beside the raw image: Intel HEX and Motorola S-records, read
// and written through libsrecord. Shared by all three programs, so it
// knows nothing of their buffers, files or consoles: callers hand in the
// file's bytes and get back the image, or the text to store.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lf {

enum class format { raw, ihex, srec };

// Takes --format=auto|raw|ihex|srec out of argv (argc shrinks); the last
// one counts. False with msg on a value it does not know.
bool takeformat(int& argc, char** argv, std::string& msg);
void resetformat();              // back to auto
bool formatisauto();             // no --format other than auto was given
const char* formathelp();        // the option's lines for --help

// The format of the file name: the option's, or with auto the extension's
// (.hex .ihx .ihex .h86 Intel HEX; .s19 .s28 .s37 .srec .mot S-records;
// anything else raw).
format formatof(const char* name);

// What a bad file did wrong: the line (1 = first) and the fault, and
// whether the bytes look like a raw binary rather than text.
struct fault {
  long line = 0;
  std::string what;
  bool binary = false;
};

// "NAME: line N: WHAT", with the --format=raw hint for binary content.
std::string faultline(const char* name, const fault& f);

// The most text a record file may hold: far more than the records of any
// of these parts need (1 MB holds 64 KB as one-byte records). Callers read
// at most one byte more, so an endless source (/dev/zero, a pipe that never
// ends) stops there instead of filling the memory; such a text is refused.
constexpr std::size_t maxtext = std::size_t{64} << 20;

struct image {
  std::vector<uint8_t> bytes;    // addresses 0 to min(length, limit) - 1, FFh where no record is
  uint32_t length = 0;           // highest address + 1
};

// Reads a HEX or S-record file's bytes. Strict: every record and
// checksum must be sound, the end record present, no line may be
// garbage, no address may get two different values. Data at or above
// limit counts for the length but is not kept.
bool readimage(format fmt, const std::string& text, uint32_t limit, image& out, fault& err);

// A file named as no record file whose text is one all the same (it
// starts with ':' or 'S' and every line is a sound record): true with the
// image and the format it was read in.
bool readsniffed(const std::string& text, uint32_t limit, image& out, format& fmt);
const char* formatlabel(format fmt);   // "Intel HEX", "S-records", "raw"

// The file text for size bytes of data, every one of them, 16 a record,
// with the end record; S-records add an S0 header holding header and the
// S5 count. With old (the text of the file being appended to) the data
// goes after the old file's highest address, and one valid file holding
// both comes back. False with err when old is not a sound file.
bool writeimage(format fmt, const uint8_t* data, uint32_t size, const char* header,
                const std::string* old, std::string& text, fault& err);

}  // namespace lf
