// The setup tool's reader of the installation data, compiled into the tests that check data/.
#include "tools/dorvu/dictionary.cpp"
