// The test entry of the programs that show widgets. (A definition in the source, not on the
// command line, so that the test programs can share this entry's precompiled headers.)
#define QOR_TEST_GUI
#include "test_main.cpp"
