// DOS file services: directory lookup of a normal file's size and binary
// streams for reading, writing and appending. Every write and the close
// are checked; each call is a service call for the break handler. A file
// written anew goes to a new file beside it that replaces the old one only
// once it is whole and closed; an append that fails is cut back to the old
// length. Either way a failure leaves the old file as it was: an old file
// is never written in place. A symbolic link at the name is followed only
// as the kernel's protected-symlinks rule allows, and never to make a
// file; a refusal is named on standard error.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

// Size of the normal (regular) file name, or -1 when there is none.
int64_t filesize(const char* name);

// The name is there (a file of any kind); never opens it, so a FIFO
// without a writer cannot hold the program.
bool fileexists(const char* name);

// The name is a folder: no file to read, nor one to replace.
bool isfolder(const char* name);

// Why a file is refused, or cannot be written anew, told to the user: the
// programs name it on standard error after the console's text
// (platform/console.cpp); the editor has its own.
void fileproblem(const char* name, const std::string& why);

enum class openmode { read, write, append };

class binfile {
 public:
  binfile() = default;
  binfile(const binfile&) = delete;
  binfile& operator=(const binfile&) = delete;
  ~binfile();                   // without close(): the old file stays
  bool open(const char* name, openmode mode);
  // An old file beside which no new file can be made opens, and every
  // write to it fails.
  bool isopen() const { return f_ != nullptr || unwritable_; }
  int getbyte();                // next byte, or -1 at the end or on error
  bool putbyte(uint8_t b);      // false on a write error
  bool close();                 // false when the file is not whole
 private:
  void abandon();
  bool openanew(const char* name);

  std::FILE* f_ = nullptr;
  std::string target_;  // written anew: the name the new file takes at the close
  std::string temp_;    // ... and the new file's own name until then
  off_t oldlength_ = -1;  // appended: the length to cut back to on a failure
  std::string made_;      // made in place, anew: removed unless written whole
  bool unwritable_ = false;  // an old file that only a write in place could take
};

// The rest of an open file as text, at most most + 1 bytes of it (so that
// a longer file is seen as such); the file is closed.
std::string readtext(binfile& f, std::size_t most);

}  // namespace pc
