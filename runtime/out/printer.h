// Printer and alternate output: SET PRINTER TO, SET DEVICE, SET CONSOLE, SET PRINT, SET ALTERNATE,
// ? and ??, @ SAY to the printer with PROW()/PCOL(), SETPRC and EJECT.
//
// Output is written byte for byte: bytes 128 and up go out untranslated (the printer gets the
// code page 437 text the tables hold). "?" writes CR LF first and then its values separated by
// one blank; "??" writes the values only. A printer name without an extension gets ".prn", an
// alternate file ".txt". The device names LPT1, LPT2, LPT3 and PRN (with or without ":") spool
// to the file "<name>.prn" in the current folder, since no port exists here.
// Files are named in DOS form and reach the host through the drive mapping of runtime/sys.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

// SET PRINTER TO name [ADDITIVE]; an empty name closes the file (the default printer follows).
// A file that cannot be created raises EG_CREATE.
void setPrinterTo(std::string_view name, bool additive = false);
// SET ALTERNATE TO name [ADDITIVE]; empty closes it.
void setAlternateTo(std::string_view name, bool additive = false);
// SET DEVICE TO SCREEN / PRINTER (@ SAY goes to the printer when it is PRINTER).
void setDevice(std::string_view device);
void setConsole(bool on);    // SET CONSOLE: ? and ?? reach the screen
void setPrint(bool on);      // SET PRINT: ? and ?? reach the printer
void setAlternate(bool on);  // SET ALTERNATE: ? and ?? reach the alternate file
void setMargin(int n);       // SET MARGIN: columns added to printer positions

// ? and ?? (QOUT / QQOUT).
void qout(std::span<const Value> values);
void qqout(std::span<const Value> values);
void qout(std::string_view text);
void qqout(std::string_view text);

// The printer head.
int prow();
int pcol();
void setPrc(int row, int col);
void eject();                            // form feed; PROW() and PCOL() back to 0
void printerPos(int row, int col);       // @ r,c on the printer
void printerOut(std::string_view text);  // bytes at the head; PCOL() moves on
// Closes the printer and alternate files (SET PRINTER TO, CLOSE ALL, program end).
void closePrinterFiles();
// Connects @ SAY under SET DEVICE TO PRINTER to the printer (done by every function here and by
// the runtime's start; call it when the device is set through SET() alone).
void installPrinterDevice();
// While on, what goes to the printer moves PROW() and PCOL() as usual but is thrown away in
// memory: no file is opened or written (the pages before a list's start page).
void setPrinterDiscard(bool on);
bool printerDiscard();
// The host path the printer writes to now ("" when none is open).
std::string printerHostPath();
// The errno of the first write (or the close) of the printer file that failed since that file was
// opened, kept after it is closed; 0 when every byte reached it.
int printerWriteError();

}  // namespace xb
