// Reading and writing image files through the programmers' own image file
// layer. The old file is never touched by a save that fails: platform/files
// writes NAME.XXXXXX, syncs it and renames it over NAME only when every
// byte is out. The reason of a failure is the errno the failing call left.
#include "editor/imagefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "editor/actions.h"
#include "editor/texts.h"
#include "image/imagefile.h"
#include "platform/files.h"

namespace ed {

namespace {

// The folder to test for write access: "a.hex" gives ".", "/a.hex" gives "/", and "dir/a.hex"
// gives "dir".
std::string folderof(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string basename(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// The vector may be overwritten even when the load fails, so callers pass a local one and move it
// into the editor only after ok.
loaded loadimage(const std::string& name, lf::format fmt, std::vector<uint8_t>& bytes,
                 std::string& msg) {
  if (!pc::fileexists(name.c_str())) {
    msg = textf(tx::missing, name.c_str());
    return loaded::missing;
  }
  if (pc::filesize(name.c_str()) < 0) {
    // Opening with O_DIRECTORY succeeds only on a folder, which picks the message; the descriptor
    // has no other use.
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    msg = fd >= 0 ? textf(tx::isfolder, name.c_str()) : textf(tx::badrecord, name.c_str());
    return loaded::failed;
  }
  // At most one byte past what can be held, so that a longer file is seen.
  errno = 0;
  if (fmt == lf::format::raw) {
    // The extra byte makes the size test possible: a file of exactly 65536 bytes gives got = 65536
    // and passes, a longer one gives 65537 and is refused.
    bytes.assign(maxsize + 1, 0xFF);
    uint32_t got = 0;
    if (!imagefile::readraw(name.c_str(), bytes.data(), maxsize + 1, got)) {
      // Since errno was cleared before the read, a 0 here means that the failure left no reason,
      // and EIO stands in.
      msg = textf(tx::loaderr, name.c_str(), reason(errno ? errno : EIO).c_str());
      return loaded::failed;
    }
    if (got > maxsize) {
      msg = textf(tx::toobig, name.c_str());
      return loaded::failed;
    }
    bytes.resize(got);
    return loaded::ok;
  }
  std::string data;
  if (!imagefile::readtext(name.c_str(), data)) {
    msg = textf(tx::loaderr, name.c_str(), reason(errno ? errno : EIO).c_str());
    return loaded::failed;
  }
  if (data.size() > lf::maxtext) {
    msg = textf(tx::toobig, name.c_str());
    return loaded::failed;
  }
  lf::image img;
  lf::fault why;
  if (!lf::readimage(fmt, data, maxsize, img, why)) {
    msg = textf(tx::badrecord, name.c_str());
    // A fault that belongs to no line has no line number to show.
    if (why.line > 0) msg += ", řádek " + std::to_string(why.line);
    msg += ": " + why.what;
    if (why.binary) msg += " (binární obraz: --format=raw)";
    return loaded::failed;
  }
  if (img.length > maxsize) {
    msg = textf(tx::toobig, name.c_str());
    return loaded::failed;
  }
  bytes = std::move(img.bytes);
  // Makes the vector exactly as long as the image; bytes it lacks become FFh.
  bytes.resize(img.length, 0xFF);
  return loaded::ok;
}

bool saveimage(const std::string& name, lf::format fmt, const std::vector<uint8_t>& bytes,
               const std::string& header, std::string& msg) {
  errno = 0;
  lf::fault why;
  const imagefile::saved r =
      fmt == lf::format::raw
          ? imagefile::saveraw(name.c_str(), pc::openmode::write, bytes.data(),
                               static_cast<uint32_t>(bytes.size()))
          : imagefile::saverecords(name.c_str(), fmt, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                   header.c_str(), nullptr, why);
  // Taken at once, before building the message can change errno.
  const int err = errno ? errno : EIO;
  switch (r) {
    case imagefile::saved::ok: break;
    // The data did not fit the record format, so the reason comes from the fault and not from
    // errno.
    case imagefile::saved::recordfault:
      msg = textf(tx::saveerr, name.c_str(), why.what.c_str());
      return false;
    case imagefile::saved::cantopen:
    case imagefile::saved::writefault:
      msg = textf(tx::saveerr, name.c_str(), reason(err).c_str());
      return false;
  }
  msg = textf(tx::saved, name.c_str());
  return true;
}

// A save renames a new file over the old one, which needs write access to the folder. The rename
// alone would also replace a write-protected file, hence the separate test of the file. For a name
// that does not exist yet the folder decides.
bool writable(const std::string& name) {
  if (pc::fileexists(name.c_str()) && ::access(name.c_str(), W_OK) != 0) return false;
  return ::access(folderof(name).c_str(), W_OK) == 0;
}

// Everything is read into locals first, so a failed open changes only the message and the image
// being edited stays. A missing file is a failure here too.
bool openfile(editor& e, const std::string& name) {
  const lf::format fmt = lf::formatof(name.c_str());
  std::vector<uint8_t> bytes;
  std::string msg;
  if (loadimage(name, fmt, bytes, msg) != loaded::ok) {
    setmsg(e, msg, true);
    return false;
  }
  e.buf.load(std::move(bytes));
  e.name = name;
  e.fmt = fmt;
  e.readonly = !writable(name);
  // Cursor, scroll position and block belong to the previous image and could lie outside the new
  // one.
  e.cursor = 0;
  e.top = 0;
  e.lownibble = false;
  e.blockstart = e.blockend = -1;
  setmsg(e, "");
  return true;
}

bool save(editor& e) {
  if (e.readonly) {
    setmsg(e, text(tx::rofile), true);
    return false;
  }
  std::string msg;
  // The header names the chip if one is set, else the file without its folder.
  const std::string header = e.chipname.empty() ? basename(e.name) : e.chipname;
  if (!saveimage(e.name, e.fmt, e.buf.bytes(), header, msg)) {
    setmsg(e, msg, true);
    return false;
  }
  // Only after a successful write, so that a failed save leaves the image marked as modified.
  e.buf.marksaved();
  setmsg(e, msg);
  return true;
}

bool opencompare(editor& e, const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string msg;
  if (loadimage(name, lf::formatof(name.c_str()), bytes, msg) != loaded::ok) {
    setmsg(e, msg, true);
    return false;
  }
  e.other = std::move(bytes);
  e.othername = name;
  // Must be set before diffcount, which returns 0 while no comparison is on and would report any
  // two files as the same.
  e.comparing = true;
  setmsg(e, diffcount(e) == 0 ? std::string(text(tx::samefiles))
                              : textf(tx::comparing, name.c_str()));
  return true;
}

}  // namespace ed
