#pragma once
// Process-wide diagnostic log: one file per process, one numbered, time-stamped line per
// message. Best effort: a line that cannot be written is dropped, and nothing here ever
// reaches the decoders as an error.
#include <boost/filesystem/fstream.hpp>
#include <boost/format.hpp>
#include <cstdint>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>

class DebugLogger
{
  public:
    enum TimestampFormat_t
    {
        FileName = 0,
        LineStamp = 1
    };

    static DebugLogger* GetInstance();

    template <typename... Args>
    void PrintLog( const char* format, Args... args )
    {
        try
        {
            // Formatting too happens under the lock: the stream formatting beneath it shares
            // caches of the global locale that two unsynchronised threads would race on.
            std::lock_guard<std::mutex> lock( mMutex );
            // The line is opened first and formatted only if it can be written: the HDR-BT
            // decoder logs a line per byte, mostly with nowhere to write it.
            if( !OpenLine() )
                return;
            const LineCloser closer{ *this };
            AppendLine( Format( format, args... ) );
        }
        catch( const std::exception& )
        {
            // Logging never disturbs the caller.
        }
    }

    // The message a format and its arguments give, printf-style.
    template <typename... Args>
    static std::string Format( const char* format, Args... args )
    {
        if( format == nullptr )
            return std::string();
        try
        {
            boost::format f( format );
            f.exceptions( boost::io::no_error_bits );
            ( (void)( f % AsPrintable( args ) ), ... );
            return f.str();
        }
        catch( const boost::io::format_error& )
        {
            return format; // a malformed format: keep the raw text
        }
    }

    // The path of the log file; empty when there is none (HOME unset or empty, no local time).
    std::string GetLogPath() const { return mPath; }
    std::string GetTimestamp( TimestampFormat_t format ) const;
    // The text of a time stamp for a calendar time; empty when its local time cannot be had.
    static std::string FormatTimestamp( TimestampFormat_t format, std::time_t time );
    uint16_t GetLineCounter() const;

  private:
    DebugLogger();
    ~DebugLogger();
    DebugLogger( const DebugLogger& ) = delete;
    DebugLogger& operator=( const DebugLogger& ) = delete;

    // One-byte and enumeration arguments are numbers, never characters.
    template <typename T>
    static auto AsPrintable( T value )
    {
        if constexpr( std::is_enum<T>::value )
            return static_cast<long long>( value );
        else if constexpr( std::is_same<T, uint8_t>::value || std::is_same<T, unsigned char>::value )
            return static_cast<unsigned>( value );
        else if constexpr( std::is_same<T, int8_t>::value || std::is_same<T, signed char>::value )
            return static_cast<int>( value );
        else
            return value;
    }

    void CreateLogFile();
    std::string GetLogFolder();
    static bool Exists( const std::string& path );
    static bool CreateLogDirectory( const std::string& path );
    // One line, the caller holding mMutex: counts it, and opens the file for it unless the
    // line is to be dropped (then false).
    bool OpenLine();
    void AppendLine( const std::string& message );
    void CloseLine();
    struct LineCloser
    {
        DebugLogger& log;
        ~LineCloser() { log.CloseLine(); }
    };

    mutable std::mutex mMutex; // the worker and an export thread both write
    boost::filesystem::ofstream mStream;
    std::string mPath;
    std::string mStamp; // of the open line
    uint16_t mCounter = 0;
};
