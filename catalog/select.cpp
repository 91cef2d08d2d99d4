// The selected row: its values as the procedures read them, and the
// family and signature asked of it.
#include "catalog/catalog.h"

// An EPROM row keeps devicesize: the microcontroller buffers stay as they
// were. Only the 27C rows switch the 12.5 V programming supply in; every
// row sets the flag, so /D64 /D51 programs the AT89C51 at 12 V.
void selectrow(const devicerow& row) {
  dev.devicetype = row.devicetype;
  dev.fam = row.fam;
  dev.swapa13a14 = row.swapa13a14;
  dev.devicename = row.devicename;
  dev.upp125 = row.upp125;
  switch (row.fam) {
    case family::eprom:
      dev.epromsize = row.size;
      dev.upp5v = 0;
      return;
    case family::pin20:
    case family::pin40:
      dev.devicesize = static_cast<uint16_t>(row.size);
      dev.upp5v = row.upp5v;
      return;
  }
}

family devicefamily() { return dev.fam; }

bool is20pin() {
  switch (devicefamily()) {
    case family::pin20:
      return true;
    case family::pin40:
    case family::eprom:
      return false;
  }
  return false;
}

bool is40pin() {
  switch (devicefamily()) {
    case family::pin40:
      return true;
    case family::pin20:
    case family::eprom:
      return false;
  }
  return false;
}

uint32_t expectedsig() { return rowoftype(dev.devicetype)->expectedsig; }
