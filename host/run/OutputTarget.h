#pragma once
// What an output path names, and the checks made on every output before anything is read.
//
// A regular file named as such (or a path not there yet) is replaced: written to a temporary
// beside it and renamed over it at the end; one that is a mount point (a file bind-mounted
// there), which no rename may replace, is written into at the end instead. Standard output ("" or "-"), and any path that
// reaches an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, links to them), are
// streams: written into through that descriptor, at its offset, as a shell's redirection
// would. Other devices and FIFOs are opened and written into.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct OutputTarget
{
    enum Kind
    {
        Replace,    // a regular file, or none yet
        Descriptor, // an open descriptor of this process
        Device      // a device, FIFO or socket named by path
    };
    Kind kind = Replace;
    std::string name;    // for messages: the path, or "standard output"
    std::string target;  // Replace: what is renamed over or made (links followed); Device: the path
    int descriptor = -1; // Descriptor: which one
    bool exists = false; // Replace: whether there is a file to replace
    mode_t mode = 0;     // Replace: the permissions a new file gets there, as `>` gives them
    bool inPlace = false; // Replace: a mount point, written into in place
};

class HostError;
// "cannot write 'NAME': " and the system's reason for errno.
HostError OutputWriteError( const std::string& name );
// The folder part of a path ("." for a bare name).
std::string FolderOf( const std::string& path );

// Throws HostError for a path that names a folder, a loop of links, or a missing folder or one
// that is not a folder.
OutputTarget ResolveOutput( const std::string& path );

// Throws a HostError (exit code 2) when an output names the capture, or two outputs name one
// file or stream; only the kernel's sinks (/dev/null, /dev/zero, /dev/full) may take several
// outputs. An empty export path is standard output; other empty paths are passed over. Then
// throws a HostError (exit code 1) naming an output that cannot be written: an existing file
// without write permission or that no rename may replace (append-only, immutable, another
// user's in a sticky folder), a folder that cannot take a new file (named in the message), a
// descriptor not open for writing.
void CheckOutputs( const std::string& capturePath, const std::vector<std::pair<std::string, std::string>>& outputs );
