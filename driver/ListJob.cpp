// driver/ListJob.cpp
// /INFO and /4DOS: identify every file, list it, and describe it for 4DOS.
#include "driver/Jobs.h"

void listAll(Run&, const FileTable&, TextConsole&, Options) {} // FIXME: listing not built yet
