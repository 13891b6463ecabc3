// The print-format designer: the list of the firm's print formats (crforms) with renaming, removal,
// copies, replacement from master files and the preview; the page settings of a format; the print
// lines of each section (chforms) and the variables (cvforms) the lines name.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// DFORMAT: the designer, a menu procedure.
void DFORMAT();
// XPREVIEW: prints the format once with sample values into the work folder's preview.txt and
// shows the file.
void XPREVIEW(const std::string& formatKey);

// The letters of the formats the system supplies ("1".."9" and the signs), whose settings and
// lines are not changed and which are never removed.
bool systemFormatLetter(char letter);
// The first letter of "A" to "Z" no format of the report code uses; 0 when all are taken.
char freeFormatLetter(const std::string& code);

}  // namespace kx
