#include "Entry.h"

int main(int argc, char** argv) { return DropminerWindowMain(argc, argv); }
