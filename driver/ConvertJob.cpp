// driver/ConvertJob.cpp
// /CONV: every displayable picture that is not native is written as ORX.
#include "driver/Jobs.h"

void convertAll(Run&, const FileTable&, TextConsole&, Options) {} // FIXME: conversion not built yet
