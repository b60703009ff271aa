#pragma once
// What a file that replaces another takes over from it, as `cp -p` and editors that save by
// rename do, and what a new file gets where there was none.
#include <string>
#include <sys/types.h>

// The permissions a shell's `>` gives a new file in `folder`: 0666 less the umask, or, where
// the folder has a default ACL, 0666 held down by that ACL (the umask then does not count).
// Given to a file made 0600 there, they make its ACL the one `>` would have made too.
mode_t NewFileMode( const std::string& folder );

// A descriptor of the regular file at `path` itself (a link there is not followed), from which
// CopyAttributes reads its attributes later, whatever is at the name by then; -1 with errno 0
// where there is none, else with the system's reason (no descriptor left).
int KeepFile( const std::string& path );

// Gives the open file `to` the owner and group of the file kept as `from` (each where this
// process may give it), its mode without the set-user-ID and set-group-ID bits (an output is
// no program), its ACL and its other extended attributes (where the file system holds them; an
// ACL that `to` took from its folder's default goes if `from` has none). What cannot be given
// is passed over.
void CopyAttributes( int from, int to );
