// base/BuildStamp.h
// The program's version and the moment it was built, as the banner shows them.
#pragma once

/// The version of the project ("4.00").
extern const char VersionText[];
/// The date of the build as the C compiler's __DATE__ writes it ("Feb  1 1993").
extern const char BuildDate[];
/// The time of the build ("21:34:40").
extern const char BuildTime[];
