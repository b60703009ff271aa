/*
 * Tests the debug log in three layers: Format's printf-style substitution, FormatTimestamp's
 * file-name and line-stamp forms, and the log file itself. Each file test runs RunLogScenario in a
 * fresh child process through RunLogChild, with HOME pointing at a LogHome temporary folder, and
 * then reads the lines back from that folder. The child answers only through its exit status, so
 * each scenario folds its result into that number. Every line must match cLineForm: a counter, a
 * stamp, then the message.
 */
#include "CoreTestSupport.h"
#include "core/I3cDebugLogger.h"
#include <boost/filesystem.hpp>
#include <chrono>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
// An argument that counts how often the log formats it.
struct CountedArgument
{
    // Raised by operator<< on every formatting, so the "counted" scenario can report how often the
    // logger actually formatted its argument.
    static int formatted;
};
int CountedArgument::formatted = 0;
std::ostream& operator<<( std::ostream& out, const CountedArgument& )
{
    ++CountedArgument::formatted;
    return out << "counted";
}
}

namespace coretest
{
// Scenarios played in a fresh child process (see TestMain.cpp); exit 0 when they ran through.
int RunLogScenario( const std::string& scenario )
{
    // Each scenario writes through the same logger instance, and the parent process inspects the
    // files it left.
    DebugLogger* log = DebugLogger::GetInstance();
    if( scenario == "lines" )
    {
        log->PrintLog( "Unsupported mode change" );
        log->PrintLog( "[%s] BT Byte event detected", "QueueEvent" );
        log->PrintLog( "[%s] D MLANE - HDR-BT coding for addr 0x%02X set to %d.", "CheckEvent", U8( 0x0A ), 1 );
    }
    else if( scenario == "wrap" )
    {
        // 65537 lines take the counter once past 65535, so the parent sees it wrap to 0 and then
        // 1.
        for( int i = 0; i < 65537; ++i )
            log->PrintLog( "x" );
    }
    else if( scenario == "threads" )
    {
        // Both threads write 2000 numbered lines each; the parent checks for whole lines, distinct
        // counters and each thread's own order.
        auto writer = [log]( const char* name ) {
            for( int i = 0; i < 2000; ++i )
                log->PrintLog( "[%s] line %d", name, i );
        };
        std::thread worker( writer, "worker" );
        std::thread exporter( writer, "export" );
        worker.join();
        exporter.join();
    }
    else if( scenario == "worker" )
    {
        // A run over a capture without edges, then one export.
        I3cAnalyzer analyzer;
        standin::Session& host = PrepareRun( analyzer );
        host.Complete();
        host.StartWorker();
        if( !host.WaitUntilParked( std::chrono::seconds( 20 ) ) )
            return 3;
        // The export goes next to the log and is removed at once, because LogHome::Lines reads
        // only a folder holding exactly one file.
        const std::string exported = log->GetLogPath() + ".csv";
        host.Results()->GenerateExportFile( exported.c_str(), Hexadecimal, 0 );
        fs::remove( exported );
    }
    else if( scenario == "counted" )
    {
        // Exits with the number of lines formatted, or 100 if the lines were not all counted.
        for( int i = 0; i < 3; ++i )
            log->PrintLog( "[%s] %s", "Counted", CountedArgument() );
        // The exit status carries the count: 3 when each of the three lines was formatted once, 0
        // when the counter reached 3 but nothing was formatted, and 100 when the counter is wrong.
        return log->GetLineCounter() == 3 ? CountedArgument::formatted : 100;
    }
    else if( scenario == "nofolder" )
    {
        log->PrintLog( "[%s] lost", "WorkerThread" );
        // Exits 0 only when there is no log path and the dropped line was still counted.
        return log->GetLogPath().empty() && log->GetLineCounter() == 1 ? 0 : 3;
    }
    else
    {
        // An unknown scenario name exits 2, so a misspelt scenario fails the parent's check
        // instead of passing.
        return 2;
    }
    return 0;
}
}

namespace
{
struct LogHome
{
    // Each % becomes a random hex digit, so concurrent runs do not share a home.
    fs::path home = fs::temp_directory_path() / fs::unique_path( "i3c-log-home-%%%%%%%%" );
    // The tests expect the logger to write into this folder under HOME.
    fs::path folder = home / ".config/Logic/logs/I3cAnalyzer";

    explicit LogHome( bool withParent = true )
    {
        // With withParent false only the home itself is made, leaving the log folder's parent
        // missing.
        fs::create_directories( withParent ? folder.parent_path() : home );
    }
    ~LogHome()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        boost::system::error_code ignored;
        fs::remove_all( home, ignored );
    }

    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        if( fs::exists( folder ) )
            for( const auto& entry : fs::directory_iterator( folder ) )
                files.push_back( entry.path() );
        return files;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const auto files = Files();
        // Answers nothing unless exactly one file is present, so a stray second file fails the
        // line-count assertions.
        if( files.size() != 1 )
            return lines;
        std::ifstream in( files[ 0 ].string() );
        for( std::string line; std::getline( in, line ); )
            lines.push_back( line );
        return lines;
    }
};

// Group 1 is the line counter and group 2 the message; the stamp between them is "[yy-mm-dd
// hh:mm:ss]: ".
const std::regex cLineForm( R"(^(\d+)-\[\d{2}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]: (.*)$)" );

std::time_t LocalTime( int year, int month, int day, int hour, int minute, int second )
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide daylight saving, so converting back to local time gives the same
    // wall-clock fields.
    local.tm_isdst = -1;
    return std::mktime( &local );
}
}

TEST( DebugLogFormat, ArgumentsFillDirectivesAsNumbersOrTexts )
{
    EXPECT_EQ( DebugLogger::Format( "Unsupported mode change" ), "Unsupported mode change" );
    EXPECT_EQ( DebugLogger::Format( "[%s] BT Byte event detected", "QueueEvent" ), "[QueueEvent] BT Byte event detected" );
    EXPECT_EQ( DebugLogger::Format( "[%s] D MLANE - HDR-BT coding for addr 0x%02X set to %d.", "CheckEvent", U8( 0x0A ), 1 ),
               "[CheckEvent] D MLANE - HDR-BT coding for addr 0x0A set to 1." );
    // One-byte values are numbers, not characters.
    EXPECT_EQ( DebugLogger::Format( "0x%x", U8( 0x5A ) ), "0x5a" );
    EXPECT_EQ( DebugLogger::Format( "%d", U8( 3 ) ), "3" );
    // An enumerator prints as its number: V1_2 gives 3.
    EXPECT_EQ( DebugLogger::Format( "[%s] I3C version selected: %d", "WorkerThread", I3cAnalyzerSettings::V1_2 ),
               "[WorkerThread] I3C version selected: 3" );
    EXPECT_EQ( DebugLogger::Format( "[%s] I3CBroadcast - ERROR. UNHANDLED CCC [0x%x]", "X", 0x7b ),
               "[X] I3CBroadcast - ERROR. UNHANDLED CCC [0x7b]" );
}

TEST( DebugLogFormat, MalformedFormatOrArgumentCountNeverThrows )
{
    // A trailing lone % is kept literally.
    EXPECT_EQ( DebugLogger::Format( "50%" ), "50%" );
    EXPECT_NO_THROW( DebugLogger::Format( "%d %d", 1 ) );
    EXPECT_NO_THROW( DebugLogger::Format( "%d", 1, 2 ) );
    // A null format gives an empty string.
    EXPECT_EQ( DebugLogger::Format( nullptr ), "" );
}

TEST( DebugLogTimestamp, FileNameAndLineStampOfALocalTime )
{
    const std::time_t time = LocalTime( 2031, 3, 1, 9, 5, 7 );
    // Only the last two digits of the year are kept: 2031 gives "31".
    EXPECT_EQ( DebugLogger::FormatTimestamp( DebugLogger::FileName, time ), "31-03-01-09-05-07.log" );
    EXPECT_EQ( DebugLogger::FormatTimestamp( DebugLogger::LineStamp, time ), "[31-03-01 09:05:07]: " );
    // 2 is neither FileName nor LineStamp, so the result is empty.
    EXPECT_EQ( DebugLogger::FormatTimestamp( static_cast<DebugLogger::TimestampFormat_t>( 2 ), time ), "" );
    // A year after 2099 gives three digits.
    EXPECT_EQ( DebugLogger::FormatTimestamp( DebugLogger::FileName, LocalTime( 2101, 12, 31, 23, 59, 58 ) ),
               "101-12-31-23-59-58.log" );
}

TEST( DebugLogTimestamp, NoLocalTimeGivesAnEmptyStampInsteadOfThrowing )
{
    std::string stamp = "unset";
    // The largest time_t has no local time; the stamp comes out empty instead of throwing.
    EXPECT_NO_THROW( stamp = DebugLogger::FormatTimestamp( DebugLogger::LineStamp,
                                                           std::numeric_limits<std::time_t>::max() ) );
    EXPECT_EQ( stamp, "" );
}

TEST( DebugLogFile, NamedByStartTimeWithNumberedStampedLines )
{
    LogHome home;
    const std::string before = DebugLogger::FormatTimestamp( DebugLogger::FileName, std::time( nullptr ) );
    ASSERT_EQ( coretest::RunLogChild( "lines", home.home.c_str() ), 0 );
    const std::string after = DebugLogger::FormatTimestamp( DebugLogger::FileName, std::time( nullptr ) );

    const auto files = home.Files();
    ASSERT_EQ( files.size(), 1u );
    const std::string name = files[ 0 ].filename().string();
    EXPECT_TRUE( std::regex_match( name, std::regex( R"(\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\.log)" ) ) ) << name;
    // Every field is fixed-width and zero-padded, so string order is time order and the name must
    // fall between the stamps taken around the run.
    EXPECT_LE( before, name );
    EXPECT_LE( name, after );

    const std::vector<std::string> messages = { "Unsupported mode change", "[QueueEvent] BT Byte event detected",
                                                "[CheckEvent] D MLANE - HDR-BT coding for addr 0x0A set to 1." };
    const auto lines = home.Lines();
    ASSERT_EQ( lines.size(), messages.size() );
    for( size_t i = 0; i < lines.size(); ++i )
    {
        std::smatch match;
        ASSERT_TRUE( std::regex_match( lines[ i ], match, cLineForm ) ) << lines[ i ];
        // Counters start at 1 and rise by one per line.
        EXPECT_EQ( match[ 1 ].str(), std::to_string( i + 1 ) );
        EXPECT_EQ( match[ 2 ].str(), messages[ i ] );
    }
}

TEST( DebugLogFile, CounterWrapsAfter65535 )
{
    LogHome home;
    ASSERT_EQ( coretest::RunLogChild( "wrap", home.home.c_str() ), 0 );
    const auto lines = home.Lines();
    ASSERT_EQ( lines.size(), 65537u );
    EXPECT_EQ( lines[ 0 ].substr( 0, 2 ), "1-" );
    // Index 65534 is the 65535th line; the next two read 0 and 1, so the counter runs modulo
    // 65536.
    EXPECT_EQ( lines[ 65534 ].substr( 0, 6 ), "65535-" );
    EXPECT_EQ( lines[ 65535 ].substr( 0, 2 ), "0-" );
    EXPECT_EQ( lines[ 65536 ].substr( 0, 2 ), "1-" );
}

TEST( DebugLogFile, TwoWritingThreadsGiveWholeLinesWithDistinctCounters )
{
    LogHome home;
    ASSERT_EQ( coretest::RunLogChild( "threads", home.home.c_str() ), 0 );
    const auto lines = home.Lines();
    ASSERT_EQ( lines.size(), 4000u );
    std::set<int> counters;
    int next[ 2 ] = { 0, 0 };
    for( const std::string& line : lines )
    {
        std::smatch match;
        ASSERT_TRUE( std::regex_match( line, match, cLineForm ) ) << line;
        counters.insert( std::stoi( match[ 1 ].str() ) );
        const std::string message = match[ 2 ].str();
        std::smatch body;
        ASSERT_TRUE( std::regex_match( message, body, std::regex( R"(\[(worker|export)\] line (\d+))" ) ) );
        // Lines from the two threads interleave freely, so order is checked per thread, each with
        // its own expected next number.
        int& expected = next[ body[ 1 ].str() == "worker" ? 0 : 1 ];
        EXPECT_EQ( std::stoi( body[ 2 ].str() ), expected++ );
    }
    // 4000 distinct counters from 1 to 4000 show that no counter was handed out twice and no line
    // was split.
    EXPECT_EQ( counters.size(), 4000u );
    EXPECT_EQ( *counters.begin(), 1 );
    EXPECT_EQ( *counters.rbegin(), 4000 );
}

TEST( DebugLogFile, WorkerAndExportLinesVerbatim )
{
    LogHome home;
    ASSERT_EQ( coretest::RunLogChild( "worker", home.home.c_str() ), 0 );
    std::vector<std::string> messages;
    for( const std::string& line : home.Lines() )
    {
        std::smatch match;
        ASSERT_TRUE( std::regex_match( line, match, cLineForm ) ) << line;
        messages.push_back( match[ 2 ].str() );
    }
    const std::vector<std::string> worker = { "[WorkerThread] V3I Vivurure for the logic-analyzer host.",
                                              "[WorkerThread] Plugin version: I3C [4.2.1]",
                                              "[WorkerThread] Running worker thread - Sample rate is 10000000 Hz",
                                              "[WorkerThread] Ambiguous byte handler selected: 0",
                                              "[WorkerThread] I3C version selected: 2" };
    ASSERT_GT( messages.size(), worker.size() );
    // The first five messages come from the worker's start, and the last one from the export.
    EXPECT_EQ( std::vector<std::string>( messages.begin(), messages.begin() + 5 ), worker );
    EXPECT_EQ( messages.back(), "[GenerateExportFile] Export file: " );
}

TEST( DebugLogFile, WithoutAPlaceForTheLogLinesAreDroppedQuietly )
{
    // The folder's parent is missing: only the last level is made, so nothing is written.
    LogHome noParent( false );
    EXPECT_EQ( coretest::RunLogChild( "lines", noParent.home.c_str() ), 0 );
    // The logger does not create missing parents, so even .config never appears.
    EXPECT_FALSE( fs::exists( noParent.home / ".config" ) );

    // No HOME at all, or an empty one: no log, and the caller never notices.
    EXPECT_EQ( coretest::RunLogChild( "nofolder", nullptr ), 0 );
    // An empty HOME is treated like an unset one.
    EXPECT_EQ( coretest::RunLogChild( "nofolder", "" ), 0 );
}

TEST( DebugLogFile, OnlyLinesThatAreWrittenAreFormatted )
{
    LogHome home;
    // With a folder in place each line is formatted once, giving 3.
    EXPECT_EQ( coretest::RunLogChild( "counted", home.home.c_str() ), 3 );
    const auto lines = home.Lines();
    ASSERT_EQ( lines.size(), 3u );
    std::smatch match;
    ASSERT_TRUE( std::regex_match( lines[ 2 ], match, cLineForm ) ) << lines[ 2 ];
    EXPECT_EQ( match[ 1 ].str(), "3" );
    EXPECT_EQ( match[ 2 ].str(), "[Counted] counted" );

    // Lines dropped for want of a home folder or of the log folder's parent are still counted.
    LogHome noParent( false );
    // Exit 0 means the counter reached 3 while the argument was never formatted.
    EXPECT_EQ( coretest::RunLogChild( "counted", noParent.home.c_str() ), 0 );
    EXPECT_EQ( coretest::RunLogChild( "counted", nullptr ), 0 );
    EXPECT_EQ( coretest::RunLogChild( "counted", "" ), 0 );
}
