// Which edition this build of the programmer is (base floor of app/): its
// name, version, build date and time, and the flag that every difference
// of the EPROM edition branches on. Each difference is one
// `if constexpr (epromedition)`.
#pragma once
#include "catalog/catalog.h"

#if defined(VELTRO_EDITION_EPROM)
constexpr bool epromedition = true;
#else
constexpr bool epromedition = false;
#endif

constexpr edition thisedition = epromedition ? edeprom : edmain;
constexpr const char* programname = epromedition ? "veltro-eprom" : "veltro";
constexpr const char* version = epromedition ? "3.1" : "4.1";
// The EPROM edition shows the date and time of its release build.
constexpr const char* builddate = epromedition ? "Jan 30 1997" : __DATE__;
constexpr const char* buildtime = epromedition ? "09:16:01" : __TIME__;
