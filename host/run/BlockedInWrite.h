#pragma once
// Tells a plug-in that waits on a file system or a stream from one that is stuck.
#include <sys/types.h>

// Whether thread `tid` of this process is blocked inside a write (to a file or a stream), or in
// the close or sync that writes a file out: time spent there is the file system's or the reader's,
// not the plug-in's. False where the system does not tell (no /proc).
bool BlockedInWrite( pid_t tid );
