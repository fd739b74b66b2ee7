// driver/Jobs.h
// The three jobs a run can do with its file table.
#pragma once

#include "driver/FileTable.h"
#include "driver/Options.h"
#include "driver/Run.h"
#include "text/TextConsole.h"

/// /INFO and /4DOS: identify and list every file. False when /4DOS could not
/// record a description, which the command processor has said.
bool listAll(Run& run, const FileTable& table, TextConsole& console, const Options& options);
/// /CONV: write every displayable, non-native file as an ORX file beside it.
void convertAll(Run& run, const FileTable& table, TextConsole& console, const Options& options);
/// The default job: show every displayable file in the /MODE graphics mode.
void viewAll(Run& run, const FileTable& table, TextConsole& console, const Options& options);
