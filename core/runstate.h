// The public run state that the screen kit and the entry screens read: colours, the exit-key
// protocol, the mouse settings of the firm and the fixed texts. declareRunState() creates the
// variables with their start-up defaults; C++ code reaches them through the handles below.
#pragma once

#include "runtime/vars/memvar.h"

namespace kx {

// Creates the public variables below with their defaults (an existing variable keeps its value).
void declareRunState();

namespace rs {

// Colours.
inline const xb::Var COLR1{"COLR1"}, COLR1A{"COLR1A"}, COLR1C{"COLR1C"}, COLR1CC{"COLR1CC"};
inline const xb::Var COLR2{"COLR2"}, COLR2A{"COLR2A"}, COLR2B{"COLR2B"}, COLR2C{"COLR2C"};
inline const xb::Var COLR3{"COLR3"}, COLR3A{"COLR3A"}, COLR3B{"COLR3B"}, COLR3C{"COLR3C"};
inline const xb::Var COLR3D{"COLR3D"}, COLR3E{"COLR3E"}, COLR3F{"COLR3F"}, COLR3G{"COLR3G"};
inline const xb::Var COLR4{"COLR4"}, COLR4R{"COLR4R"}, COLR5{"COLR5"}, COLR6{"COLR6"};
inline const xb::Var COLR7{"COLR7"}, COLR7A{"COLR7A"};

// Keys and screen.
inline const xb::Var KEYCASE{"KEYCASE"};    // variant (0/1) of each armed exit key
inline const xb::Var PROCKEY{"PROCKEY"};    // the exit key that ended the last list, or 0
inline const xb::Var EXITKEYS{"EXITKEYS"};  // the armed exit keys
inline const xb::Var EKEYS{"EKEYS"};        // the caller's exit keys before arming
inline const xb::Var YPROMPT{"YPROMPT"};    // prompts of the right-button menu
inline const xb::Var TABFLAG{"TABFLAG"};    // Tab keeps its own meaning (a browser is open)
inline const xb::Var MOVEFLG{"MOVEFLG"};
inline const xb::Var KEYDOWN{"KEYDOWN"};
inline const xb::Var MKEYB{"MKEYB"};  // auto-key setting of the next field
inline const xb::Var OKEYB{"OKEYB"};
inline const xb::Var MOUSEEXIT{"MOUSEEXIT"};                                // the last key came from the mouse
inline const xb::Var HELPBX{"HELPBX"};                                      // the import-syntax help may be shown
inline const xb::Var ZNW{"ZNW"}, ZNW1{"ZNW1"}, ZNW2{"ZNW2"}, ZNW3{"ZNW3"};  // action codes
inline const xb::Var MCL{"MCL"};                                            // left column of the open list
inline const xb::Var MX{"MX"};                                              // phrase key of an Alt key
inline const xb::Var MVN{"MVN"};                                            // phrase kind
inline const xb::Var CHOICE{"CHOICE"}, K{"K"}, MBR0{"MBR0"}, PT0{"PT0"}, PT00{"PT00"};

// Firm and program settings the kit reads.
inline const xb::Var M_MOVE{"M_MOVE"}, M_SELECT{"M_SELECT"}, M_DISABLE{"M_DISABLE"};
inline const xb::Var F_BEEP{"F_BEEP"};
inline const xb::Var MVL{"MVL"}, MVL0{"MVL0"}, MVLX{"MVLX"}, MVLX1{"MVLX1"};
inline const xb::Var O_PRG{"O_PRG"};
inline const xb::Var U_BX{"U_BX"};
inline const xb::Var MFCODE{"MFCODE"}, PROD_TYPE{"PROD_TYPE"};
inline const xb::Var GFLDLIST{"GFLDLIST"};

// Texts.
inline const xb::Var GM{"GM"};                // ":Press any key to acknowledge"
inline const xb::Var V_{"V_"};                // column separator of list lines
inline const xb::Var V_1{"V_1"};              // separator of message parts
inline const xb::Var X{"X"}, Y{"Y"}, E{"E"};  // right arrow, left arrow, the Enter symbol
inline const xb::Var A{"A"}, B{"B"}, C{"C"};  // the band characters of the main frame
inline const xb::Var BFLAG{"BFLAG"}, BFLAG1{"BFLAG1"}, DFLAG{"DFLAG"};

}  // namespace rs
}  // namespace kx
