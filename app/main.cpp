/*
 * Passes the command line to DropminerMain, whose result becomes the exit status.
 */
#include "Entry.h"

int main(int argc, char** argv) { return DropminerMain(argc, argv); }
