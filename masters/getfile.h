// Choosing an outside file to read (a price list, a statement, a downloaded sheet): the files of a
// folder of the data tree offered in a pick list, a typed name checked, and the splitting of a
// delimited line whose quoted parts may hold the delimiter.
#pragma once

#include <string>

namespace kx {

// GETFILE: the files of the data tree matching pattern (a folder + "\\*" + extension, DOS form),
// up to 100, in a list ("Pickup file to select", exit "<Exit>"): the one picked (its DOS name),
// "" after Esc or the exit. Files that lead out of the data tree are not offered.
std::string GETFILE(const std::string& pattern);

// The file a typed name stands for. A name holding "*" or "?", or naming no file, must have a
// folder and an extension ("Invalid folder name of extension") and offers that folder's files of
// the extension through GETFILE. A name outside the data tree is refused ("Only files of the data
// folders can be read: " + name). Each refusal is shown; "" means ask again (or nothing picked).
std::string chooseSourceFile(const std::string& typed);

// RSTRING: text split at the quote characters; the separators inside quoted parts (every second
// piece) are removed and the pieces joined again without the quotes. A blank text stays as it is.
void RSTRING(std::string& text, char quote = '"', char separator = ',');

}  // namespace kx
