// host/Settings.cpp
// FIXME: the host is not built yet.
