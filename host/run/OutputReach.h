#pragma once
// Whether an output is written where a descriptor of this process leads: the same file, or
// the same terminal by whatever name (/dev/stderr, /dev/pts/N, /dev/tty, links and descriptors).
#include <string>
#include <vector>

// `paths` as the options give them: "-" is standard output, an empty path no output.
bool AnyOutputReaches( const std::vector<std::string>& paths, int fd );
