// Code fields of entry screens that are read elsewhere than by GETS's own look-up: the look-up of
// a typed code, the F1 list of a code field, and the question before typed entries are thrown
// away.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "ui/ui.h"

namespace kx {

// LOOKUP: the code look-up of GETS on a code typed elsewhere (the table of the kind open and
// selected): an exact code, or a user code or name that names one entry, is taken; other letters
// (a text shorter than width, or blank) open the kind's list at the first entry they begin. The
// screen, and the table's order and record, are as they were afterwards.
enum class LookUp { Taken, Left, Unknown };  // code set; the list left with Esc; nothing matches
LookUp LOOKUP(std::string& code, const std::string& kind, const std::string& group, int width);
// LOOKUP on the table open under alias (Unknown when none is).
LookUp lookUpIn(std::string_view alias, const std::string& kind, std::string& code, int width,
                const std::string& group = {});

// GETS on a code field whose list F1 asks for (F1 ends the read as Enter does): true when F1
// ended it; the caller then shows the list.
bool getsWithList(xb::Value& value, GetsField& f);

// A one-letter code of the code book's kind read by GETS at f's place: a blank is taken, a letter
// the book holds for the kind is taken, other letters (or F1) open the book's list of the kind under
// title. Taken with code set (trimmed, blank for a blank); Back, Left (Esc in the field) or Again
// (the list left with Esc: the field is asked again).
enum class BookRead { Taken, Back, Left, Again };
BookRead bookLetter(GetsField& f, std::string_view kind, std::string_view title, std::string& code);

// Asks on row 23 whether the entries typed on a screen are to be thrown away; true on Y.
bool leaveUnsaved();

}  // namespace kx
