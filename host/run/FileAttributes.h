#pragma once
// What a file that replaces another takes over from it, as `cp -p` and editors that save by
// rename do.
#include <string>

// Gives the open file `to` the owner and group of the file at `from` (each where this process
// may give it), its mode, its ACL and its other extended attributes (where the file system
// holds them; an ACL that `to` took from its folder's default goes if `from` has none). What
// cannot be given is passed over.
void CopyAttributes( const std::string& from, int to );
