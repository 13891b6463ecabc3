// The runtime as a whole: one call makes every runtime function reachable by name.
#pragma once

namespace xb {

// Registers every runtime function under its xBase name, for stored expressions and callProc.
// Safe to call more than once.
void initRuntime();

// Each layer registers its own functions.
void registerValueFunctions();  // runtime/expr: text, number, date, array and settings functions
void registerExprFunctions();   // runtime/expr: EVAL, TYPE, memvar and procedure functions
void registerSysFunctions();    // runtime/sys: the file and environment functions safe for stored text
void registerDbfFunctions();    // runtime/dbf
void registerTermFunctions();   // runtime/term
void registerOutFunctions();    // runtime/out

}  // namespace xb
