/*
 * Helpers behind the HDR-BT tests. A global test environment points HOME at a fresh temporary
 * folder before the first test and removes it after the last, so the plug-in's debug log can be
 * read back from a known place. RunBt decodes a waveform's capture under chosen options. The
 * results are then turned into plain text, one string per FrameV2 record or export line, so tests
 * compare whole vectors against rows built with the same formatting.
 */
#include "BtTestSupport.h"
#include <AnalyzerHelpers.h>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace bttest
{
namespace
{
// Registered as a global test environment, so SetUp runs once before any test and TearDown once
// after all of them.
class LogHome : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        // unique_path turns each % into a random hex digit, so each run of the test program gets a
        // home of its own.
        const boost::filesystem::path home =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path( "bt-home-%%%%%%%%" );
        boost::filesystem::create_directories( home / ".config/Logic/logs" );
        setenv( "HOME", home.string().c_str(), 1 );
        // Only the logs folder is created above, not the I3cAnalyzer folder below it, so
        // DebugLogLines finds no lines until something creates that folder.
        Folder() = ( home / ".config/Logic/logs/I3cAnalyzer" ).string();
        mHome = home;
    }
    void TearDown() override
    {
        // The error_code overload keeps TearDown from throwing when removal fails; a leftover
        // folder is simply left.
        boost::system::error_code ignored;
        boost::filesystem::remove_all( mHome, ignored );
    }
    // A function-local static is built on first use, so it exists whenever SetUp or DebugLogLines
    // first reach it, whatever the order of static initialization.
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }

  private:
    boost::filesystem::path mHome;
};
// gtest owns the environment once it is added; the pointer is kept only so that registration runs
// during static initialization.
const ::testing::Environment* const cLogHome = ::testing::AddGlobalTestEnvironment( new LogHome );
}

std::vector<std::string> DebugLogLines()
{
    std::vector<std::string> lines;
    boost::system::error_code error;
    // The error_code overloads end the loop, keeping the lines read so far, when the folder is
    // missing or iteration fails; files are read in whatever order the directory yields them.
    for( boost::filesystem::directory_iterator file( LogHome::Folder(), error ), end; !error && file != end;
         file.increment( error ) )
    {
        std::ifstream in( file->path().string() );
        for( std::string line; std::getline( in, line ); )
            lines.push_back( line );
    }
    return lines;
}

DecodeResult RunBt( const BusWaveform& bus, int mlCoding, double startingMode, double i3cVersion )
{
    DecodeOptions options = TestDecodeOptions();
    options.i3cVersion = i3cVersion;
    options.startingMode = startingMode;
    options.mlCoding = mlCoding;
    return RunDecoder( bus.ToCapture(), options );
}

std::vector<std::string> Reference( const BtMessage& message )
{
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( message );
    return Rendered( RunBt( bus ) );
}

void BroadcastCommand( BtWaveform& bus, U8 code )
{
    bus.Idle();
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( code );
}

void StopBus( BtWaveform& bus )
{
    // Stop() is only issued with SCL low: a high SCL is pulled low and held for half a clock
    // period first.
    if( bus.Level( BusWaveform::SCL ) == BIT_HIGH )
    {
        bus.Set( BusWaveform::SCL, BIT_LOW );
        bus.AdvancePeriods( 0.5 );
    }
    bus.Stop();
    bus.Idle();
}

std::vector<std::string> Types( const DecodeResult& result )
{
    std::vector<std::string> types;
    for( const auto& record : result.table )
        types.push_back( record.type );
    return types;
}

std::string Render( const standin::StoredFrameV2& record )
{
    std::string text = record.type + "{";
    bool first = true;
    for( const FrameV2::Field& field : record.frame.Fields() )
    {
        // A ';' goes before every field but the first: type BT STOP with BT Block=STOP gives "BT
        // STOP{BT Block=STOP}".
        text += ( first ? "" : ";" ) + field.key + "=" + field.text;
        first = false;
    }
    return text + "}";
}

std::vector<std::string> Rendered( const DecodeResult& result )
{
    std::vector<std::string> rows;
    for( const standin::StoredFrameV2& record : result.table )
        rows.push_back( Render( record ) );
    return rows;
}

std::string Hex( U64 value, U32 bits )
{
    char text[ 32 ];
    AnalyzerHelpers::GetNumberString( value, Hexadecimal, bits, text, sizeof( text ) );
    return text;
}

std::string ByteRow( const std::string& type, const std::string& block, U8 byte, const std::string& info,
                     const std::string& error )
{
    return type + "{BT Block=" + block + ";BT Data=" + Hex( byte ) + ";BT Info=" + info + ";BT Error=" + error + "}";
}

std::vector<std::string> DataRows( const std::vector<U8>& data )
{
    std::vector<std::string> rows;
    for( size_t i = 0; i < data.size(); ++i )
        rows.push_back( ByteRow( "BT DATA", "DATA", data[ i ],
                                 "HDR-BT Data Block [" + std::to_string( i ) + "]=" + Hex( data[ i ] ) ) );
    return rows;
}

std::string ExportLine( const DecodeResult& result, size_t index, const std::string& type, const std::string& block,
                        const std::string& data, const std::string& info, const std::string& error )
{
    char time[ 128 ];
    AnalyzerHelpers::GetTimeString( U64( result.frames.at( index ).mStartingSampleInclusive ), 0, U32( cSampleRate ),
                                    time, sizeof( time ) );
    // The line starts with the frame index itself; the tests compare it with ExportLines at index
    // + 1.
    return std::to_string( index ) + "," + type + "," + time + ",,,,,,,,,,,," + block + "," + data + "," + info + "," +
           error;
}

void Append( std::vector<std::string>& rows, const std::vector<std::string>& more )
{
    rows.insert( rows.end(), more.begin(), more.end() );
}
}
