// The setup tool's tree routines, compiled into these tests to make data trees in a temporary
// folder.
#include "tools/dorvu/dictionary.cpp"
#include "tools/dorvu/tree.cpp"
