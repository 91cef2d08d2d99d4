// The editor's texts, in Czech, compiled in: one table indexed by the
// message, so that another language would be a second table. Texts with
// %s or %X take their values through printf.
#pragma once
#include <string>

namespace ed {

enum class tx {
  modified, readonly, toosmall, sumok, nodata,
  keyhelp, keysave, keyopen, keycompare, keygoto, keyblock, keysearch, keyfill, keycodepage, keyquit,
  colhead, lbladdr, lblsum, lblend, lbldiffs, lblchip, lblblock,
  badchar, nothex, wrapfwd, wrapback, notfound, searchempty, searchbad,
  checkbad, checkset, saveerr, saved, nochanges, quitask, openask,
  askgoto, asksearch, asksearchback, askfill, askcompare, askopen, askpad,
  badaddr, outside, emptyimage, badvalue, filled, erased, padded, trimmed, nothingtrim, padsmaller, unknownchip,
  undone, redone, noundo, noredo, rofile, blockstart, blockset, blockoff,
  nodiff, nocompare, comparing, samefiles, nextrun, norun, endofdata,
  loaderr, toobig, missing, badrecord, isfolder,
  helptitle, help1, help2, help3, help4, help5, help6, help7, help8, help9, help10, help11,
  help12, help13, help14, helpclose,
  usage, options, badcodepage, badformat, badsize, badchip, sizechip, nofile, manyfiles, badoption, needvalue, notty, version,
  count_
};

const char* text(tx t);

// "%s" and "%X"-style texts filled in, as snprintf would.
std::string textf(tx t, ...);

// The reason for a failed file call, in Czech (never strerror's English).
std::string reason(int err);

}  // namespace ed
