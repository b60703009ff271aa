#include "OutputReach.h"
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// A terminal is one device whatever node it is opened by; anything else is one file.
bool SameFile( const struct stat& a, const struct stat& b )
{
    if( S_ISCHR( a.st_mode ) && S_ISCHR( b.st_mode ) )
        return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// /dev/tty is the process's controlling terminal, which `fd` may lead to.
bool ControllingTerminalOf( const struct stat& output, int fd )
{
    return S_ISCHR( output.st_mode ) && output.st_rdev == makedev( 5, 0 ) && isatty( fd ) &&
           tcgetsid( fd ) != -1;
}
}

bool AnyOutputReaches( const std::vector<std::string>& paths, int fd )
{
    struct stat target;
    if( fstat( fd, &target ) != 0 )
        return false;
    for( const std::string& path : paths )
    {
        struct stat output;
        if( path.empty() || ( path == "-" ? fstat( STDOUT_FILENO, &output ) : stat( path.c_str(), &output ) ) != 0 )
            continue;
        if( SameFile( output, target ) || ControllingTerminalOf( output, fd ) )
            return true;
    }
    return false;
}
