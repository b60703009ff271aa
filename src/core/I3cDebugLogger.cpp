/*
 * Implements the process-wide logger. The single instance, built on first use, fixes one log file
 * path under HOME from its creation time and creates the log folder if it is missing. Each line
 * opens the file in append mode, writes counter, stamp and message, flushes and closes again. Any
 * failure along the way leaves the path empty or drops the line, and the caller sees nothing.
 */
#include "I3cDebugLogger.h"
#include <boost/date_time/c_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cstdio>
#include <cstdlib>

namespace
{
#ifdef __APPLE__
const char* const cLogSubFolder = "Library/Logs/Logic/I3cAnalyzer";
#else
const char* const cLogSubFolder = ".config/Logic/logs/I3cAnalyzer";
#endif
}

DebugLogger* DebugLogger::GetInstance()
{
    // A function-local static is built once, even with concurrent first callers, and is destroyed
    // at process exit.
    static DebugLogger static_instance;
    return &static_instance;
}

DebugLogger::DebugLogger()
{
    try
    {
        CreateLogFile();
    }
    catch( const std::exception& )
    {
        // An empty path makes OpenLine drop every line.
        mPath.clear(); // no log rather than a failing caller
    }
}

DebugLogger::~DebugLogger()
{
    if( mStream.is_open() )
        mStream.close();
}

void DebugLogger::CreateLogFile()
{
    const std::string folder = GetLogFolder();
    const std::string name = GetTimestamp( FileName );
    // The file name is the FileName stamp: two-digit year, month, day, hour, minute and second
    // joined by dashes, ending in .log.
    mPath = ( folder.empty() || name.empty() ) ? std::string()
                                               : ( boost::filesystem::path( folder ) / name ).string();
    mCounter = 0;
}

std::string DebugLogger::GetLogFolder()
{
    // HOME is read only once per process; later calls reuse the copy.
    static const std::string sHomeFolder = [] {
        const char* home = std::getenv( "HOME" );
        return std::string( home != nullptr ? home : "" );
    }();
    // Without a home folder there is no place for the log; its lines are dropped.
    if( sHomeFolder.empty() )
        return std::string();
    const std::string folder = ( boost::filesystem::path( sHomeFolder ) / cLogSubFolder ).string();
    // create_directory makes only the last path level, and its result is not checked here.
    if( !Exists( folder ) )
        CreateLogDirectory( folder );
    return folder;
}

bool DebugLogger::Exists( const std::string& path )
{
    boost::system::error_code error;
    // An error while checking counts as absent.
    return boost::filesystem::exists( path, error ) && !error;
}

bool DebugLogger::CreateLogDirectory( const std::string& path )
{
    boost::system::error_code error;
    boost::filesystem::create_directory( path, error );
    return !error;
}

std::string DebugLogger::GetTimestamp( TimestampFormat_t format ) const
{
    return FormatTimestamp( format, std::time( nullptr ) );
}

std::string DebugLogger::FormatTimestamp( TimestampFormat_t format, std::time_t time )
{
    // Any other format value gives an empty text.
    const char* pattern = format == FileName    ? "%.2d-%.2d-%.2d-%.2d-%.2d-%.2d.log"
                          : format == LineStamp ? "[%.2d-%.2d-%.2d %.2d:%.2d:%.2d]: "
                                                : nullptr;
    if( pattern == nullptr )
        return std::string();
    std::tm local{};
    try
    {
        boost::date_time::c_time::localtime( &time, &local );
    }
    catch( const std::exception& )
    {
        return std::string(); // "could not convert calendar time to local time"
    }
    char buffer[ 64 ];
    // tm_year counts from 1900, so adding 1900 and taking 2000 gives two digits, e.g. 130 becomes
    // 30.
    const int length = std::snprintf( buffer, sizeof( buffer ), pattern, local.tm_year + 1900 - 2000, local.tm_mon + 1,
                                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec );
    // snprintf truncates at the buffer size rather than overrun it; a negative result is an
    // encoding error.
    if( length < 0 )
        return std::string();
    return std::string( buffer );
}

uint16_t DebugLogger::GetLineCounter() const
{
    std::lock_guard<std::mutex> lock( mMutex );
    return mCounter;
}

bool DebugLogger::OpenLine()
{
    // A 16-bit counter wraps to 0 after 65535.
    ++mCounter; // counts lost lines too
    if( mPath.empty() )
        return false;
    mStamp = GetTimestamp( LineStamp );
    if( mStamp.empty() )
        return false; // no local time: drop the line rather than write it without its stamp
    mStream.open( boost::filesystem::path( mPath ), std::ios_base::out | std::ios_base::app );
    if( !mStream.is_open() )
    {
        // Clearing the failbit keeps the stream usable for the next line's open.
        mStream.clear();
        return false;
    }
    mStream.clear();
    return true;
}

void DebugLogger::AppendLine( const std::string& message )
{
    // Line layout: counter, a dash, the bracketed stamp, the message and a newline.
    mStream << std::to_string( mCounter ) + "-" + mStamp + message + "\n";
    mStream.flush();
}

void DebugLogger::CloseLine()
{
    mStream.close();
    mStream.clear();
}
