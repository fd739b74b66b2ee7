// driver/ViewJob.cpp
// The viewing job: every displayable picture in the run's graphics mode.
#include "driver/Jobs.h"

void viewAll(Run&, const FileTable&, TextConsole&, Options) {} // FIXME: viewing not built yet
