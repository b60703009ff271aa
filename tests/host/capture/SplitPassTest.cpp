// A first pass split among threads must find what one pass finds: every count, gap and grid,
// what the program says of them, and every error at its line; a second pass read in chunks
// must hand over the edges one pass hands over.
#include "CaptureReader.h"
#include "HostTestSupport.h"
#include "ReadingTold.h"
#include "SplitPass.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace
{
// A bus of four lines on a grid of `step` ps from `start` ps: SCL and SDA change at random,
// often several times at one time (runs of rows or value changes at one time, odd and even
// counts), SDA1 changes now and then, and an unused line twice, far apart. A VCD gives SDA1
// 'z' and the unused line 'x' now and then. `wires` more unused lines come first, one of them
// changing with each change of the bus, in turn (a VCD gives some 'x' and 'z').
std::string Bus( bool vcd, long long start, long long step, int rows, int wires = 0 )
{
    std::string text = vcd ? "$timescale 1ps $end\n$scope module top $end\n" : "Time [ns]";
    const auto wire = [ & ]( int w ) { return "~" + std::to_string( w ); };
    for( int w = 0; w < wires; ++w )
        text += vcd ? "$var wire 1 " + wire( w ) + " w" + std::to_string( w ) + " $end\n" : ",w" + std::to_string( w );
    text += vcd ? "$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n$var wire 1 # SDA1 $end\n"
                  "$var wire 1 $ other $end\n$upscope $end\n$enddefinitions $end\n"
                : ",SCL,SDA,SDA1,other\n";
    std::vector<int> wireLevels( size_t( wires ), 1 );
    U64 random = 12345;
    int levels[ 4 ] = { 1, 1, 0, 1 };
    long long time = start, written = start - 1;
    for( int r = 0; r < rows; ++r )
    {
        random = random * 6364136223846793005ULL + 1442695040888963407ULL;
        if( r > 0 && random >> 62 != 0 )
            time += step * static_cast<long long>( 1 + ( random >> 40 ) % 3 );
        if( r == rows * 9 / 10 )
            time += step / 4; // late in the file, a time off the grid so far
        const int line = ( random >> 20 ) % 16 == 0 ? 2 : int( ( random >> 24 ) % 2 );
        levels[ line ] ^= 1;
        levels[ 3 ] = r >= rows / 5 && r < rows * 4 / 5 ? 0 : 1;
        if( wires > 0 )
            wireLevels[ size_t( r % wires ) ] ^= 1;
        if( vcd )
        {
            if( time != written )
                text += "#" + std::to_string( time ) + "\n";
            written = time;
            const char* const ids = "!\"#$";
            const bool odd = ( random >> 30 ) % 23 == 0;
            text += std::string( 1, odd && line == 2 ? 'z' : char( '0' + levels[ line ] ) ) + ids[ line ] + "\n";
            text += std::string( 1, odd ? 'x' : char( '0' + levels[ 3 ] ) ) + "$\n";
            if( wires > 0 )
                text += std::string( 1, odd ? "xz"[ r % 2 ] : char( '0' + wireLevels[ size_t( r % wires ) ] ) ) +
                        wire( r % wires ) + "\n";
            continue;
        }
        const long long whole = ( time < 0 ? -time : time ) / 1000, part = ( time < 0 ? -time : time ) % 1000;
        const std::string decimals = std::to_string( 1000 + part ).substr( 1 );
        text += ( time < 0 ? "-" : "" ) + std::to_string( whole ) + "." + decimals;
        for( int level : wireLevels )
            text += "," + std::to_string( level );
        for( int level : levels )
            text += "," + std::to_string( level );
        text += r % 97 == 0 ? "\n\n" : "\n";
    }
    return text;
}

// What the program makes of a capture (ReadingTold), SCL, SDA and SDA1 found by their names,
// wherever they are.
std::string Told( const std::string& path, U64 rate, const std::function<void()>& during = {},
                  const std::function<void()>& between = {} )
{
    const auto byName = []( const CaptureSummary& named ) {
        ChannelPlan plan;
        for( size_t c = 0; c < named.channels.size(); ++c )
        {
            const std::string& name = named.channels[ c ].name;
            const std::string last = name.substr( name.rfind( '.' ) + 1 );
            for( const auto& [ wanted, index ] :
                 { std::make_pair( "SCL", &plan.scl ), { "SDA", &plan.sda }, { "SDA1", &plan.lanes[ 0 ] } } )
                if( last == wanted )
                    *index = int( c );
        }
        return plan;
    };
    return ReadingTold( path, rate, byName, during, between );
}

// The used lines change at three times only, far apart, while an unused line changes on
// every row: their shortest gap lies across a cut.
std::string Quiet()
{
    std::string text = "Time [us],SCL,SDA,SDA1,other\n";
    for( int r = 0; r < 2000; ++r )
        text += std::to_string( r ) + ".5," + ( r >= 500 && r < 1300 ? "0" : "1" ) + "," + ( r >= 800 ? "0" : "1" ) +
                ",1," + std::to_string( r % 2 ) + "\n";
    return text;
}

// A VCD whose SDA1 changes once, early, and whose SCL is also dumped under a second name: a
// part far from that change cannot find SDA1's level just before it, so the levels there are
// read from the parts before. Times and values are also written on one line now and then.
std::string QuietVcd()
{
    std::string text = "$timescale 1ns $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n"
                       "$var wire 1 # SDA1 $end\n$var wire 1 ! SCL_copy $end\n$enddefinitions $end\n"
                       "#0\n$dumpvars\n1!\n1\"\n0#\n$end\n";
    for( int r = 1; r < 8000; ++r )
    {
        text += "#" + std::to_string( r * 10 ) + ( r % 1000 == 0 ? " " : "\n" ) + std::to_string( r % 2 ) + "!\n";
        if( r % 3 == 0 )
            text += std::string( "b" ) + std::to_string( r / 3 % 2 ) + " \"\n";
        if( r == 40 )
            text += "z#\n";
        if( r % 7 == 0 )
            text += "x\"\n";
    }
    return text;
}

// A 24 MHz recording of the four lines, its times printed in hundredths of a nanosecond: read
// at 24 MHz, or, with a time late in the file off that grid, again at 1 GHz.
std::string Recorded( bool offGrid )
{
    std::string text = "Time [ns],SCL,SDA,SDA1,other\n";
    U64 random = 777;
    int levels[ 4 ] = { 1, 1, 0, 1 };
    long long sample = 0;
    for( int r = 0; r < 3000; ++r )
    {
        random = random * 6364136223846793005ULL + 1442695040888963407ULL;
        sample += 1 + static_cast<long long>( ( random >> 40 ) % 7 );
        levels[ ( random >> 20 ) % 3 ] ^= 1;
        const long long hundredths = ( sample * 100000 + 12 ) / 24 + ( offGrid && r == 2900 ? 37 : 0 );
        text += std::to_string( hundredths / 100 ) + "." + std::to_string( 100 + hundredths % 100 ).substr( 1 );
        for( int level : levels )
            text += "," + std::to_string( level );
        text += "\n";
    }
    return text;
}

// A 72 MHz recording re-saved by a spreadsheet, each time to the fewest digits that keep it: most
// lie on whole quarter microseconds and print to few ("1.5E-06"), and some in its last third to
// 15. Its rate comes from those finest times: the parts must keep those one pass keeps.
std::string Resaved()
{
    std::string text = "Time [s],SCL,SDA,SDA1,other\n";
    U64 random = 99;
    int levels[ 4 ] = { 1, 1, 0, 1 };
    long long sample = 0;
    for( int r = 0; r < 3000; ++r )
    {
        random = random * 6364136223846793005ULL + 1442695040888963407ULL;
        sample += 18 * static_cast<long long>( 1 + ( random >> 40 ) % 3 );
        levels[ ( random >> 20 ) % 3 ] ^= 1;
        char time[ 40 ];
        std::snprintf( time, sizeof time, "%.15G", double( sample + ( r >= 2000 && ( random >> 30 ) % 8 == 0 ? 5 : 0 ) ) / 72e6 );
        text += time;
        for( int level : levels )
            text += "," + std::to_string( level );
        text += "\n";
    }
    return text;
}

struct OnePassAfter
{
    ~OnePassAfter() { SplitFirstPass( 0, 0 ); }
};
}

TEST( SplitPassTest, PartsFindWhatOnePassFindsAndChunksHandOverItsEdges )
{
    ScratchFolder folder;
    OnePassAfter restore;
    std::string broken = Bus( false, -1000000, 20000, 3000 );
    broken.replace( broken.find( '\n', broken.size() * 2 / 3 ) + 1, 1, "x" );
    std::string backwards = Bus( false, -1000000, 20000, 3000 );
    backwards.insert( backwards.find( '\n', backwards.size() / 2 ) + 1, "-5000,0,0,0,0\n" );
    std::string unknown = Bus( true, 0, 20000, 3000 ); // an identifier never declared, late
    unknown.insert( unknown.find( "\n#", unknown.size() * 3 / 4 ) + 1, "1%\n" );
    std::string earlier = Bus( true, 0, 20000, 3000 );
    earlier.insert( earlier.find( "\n#", earlier.size() / 2 ) + 1, "#5\n" );
    std::string comment = Bus( true, 0, 20000, 3000 ); // times inside a comment are not times
    comment.insert( comment.find( "\n#", comment.size() / 3 ) + 1, "$comment\n#1\n#2\n0!\n$end\n" );
    std::string before = Bus( true, 20000, 20000, 3000 ); // levels before the first time
    before.insert( before.find( "\n#" ) + 1, "$dumpvars\n0!\n0\"\n1#\n0$\n$end\n" );
    // SDA1 has no level ('x') until late: its first is its level from the start.
    std::string late = Bus( true, 20000, 20000, 3000 );
    late.insert( late.find( "\n#" ) + 1, "$dumpvars\nx#\n$end\n" );
    for( size_t at = late.find( "#\n" ); at < late.size() * 3 / 4; at = late.find( "#\n", at + 2 ) )
        if( late[ at - 1 ] != '\n' )
            late[ at - 1 ] = 'x';
    std::string shared = Bus( true, 0, 20000, 3000 ); // times and values on one line, either way
    int n = 0;
    for( size_t at = shared.find( "\n#", shared.find( "\n#" ) + 2 ); at != std::string::npos; at = shared.find( "\n#", at + 2 ) )
        if( ++n % 3 != 0 )
            shared[ n % 3 == 1 ? at : shared.find( '\n', at + 1 ) ] = ' ';
    // A spreadsheet's: lines ended by '\r' alone, rows of empty cells among the rows and at the end.
    const std::string cr = folder.Write( "cr.csv", Replace( Bus( false, -1000000, 20000, 3000 ), "\n", "\r" ) );
    const std::string empty = folder.Write( "empty.csv", Replace( Bus( false, -1000000, 20000, 3000 ), "\n\n", "\n,,,,\n" ) + ",,,,\n" );
    const struct
    {
        std::string path;
        U64 rate;
    } cases[] = {
        { folder.Write( "grid.csv", Bus( false, -1000000, 20000, 3000 ) ), 0 },
        { cr, 0 },
        { cr, 33000000 },
        { empty, 0 },
        { folder.Write( "broken cr.csv", Replace( broken, "\n", "\r" ) ), 0 },
        { folder.Path( "grid.csv" ), 10000000 },
        { folder.Path( "grid.csv" ), 33000000 }, // edges crowded and merged on one sample
        { folder.Write( "fine.csv", Bus( false, 0, 500, 3000 ) ), 0 }, // counted again at 1 GHz
        { folder.Write( "quiet.csv", Quiet() ), 0 },
        { folder.Write( "recorded.csv", Recorded( false ) ), 0 },  // read at the rate its times fit
        { folder.Write( "offgrid.csv", Recorded( true ) ), 0 },   // that rate fails a time: 1 GHz
        { folder.Write( "resaved.csv", Resaved() ), 0 },          // read at 72 MHz
        { folder.Write( "grid.vcd", Bus( true, 0, 20000, 3000 ) ), 0 }, // 'x' and 'z' counted
        { folder.Path( "grid.vcd" ), 33000000 },
        { folder.Write( "fine.vcd", Bus( true, 0, 500, 3000 ) ), 0 },
        { folder.Write( "close.vcd", Bus( true, 0, 200, 3000 ) ), 0 }, // edges joined at 1 GHz
        { folder.Write( "before.vcd", before ), 0 },
        { folder.Write( "late.vcd", late ), 0 },
        { folder.Path( "late.vcd" ), 33000000 },
        { folder.Write( "comment.vcd", comment ), 0 },
        { folder.Write( "shared.vcd", shared ), 0 },
        { folder.Path( "shared.vcd" ), 33000000 },
        { folder.Write( "unknown.vcd", unknown ), 0 },
        { folder.Write( "quiet.vcd", QuietVcd() ), 0 },
        // Many unused lines before the bus: the parts count the bus alone.
        { folder.Write( "wide.csv", Bus( false, -1000000, 20000, 3000, 200 ) ), 0 },
        { folder.Path( "wide.csv" ), 33000000 },
        { folder.Write( "wide.vcd", Bus( true, 0, 20000, 3000, 200 ) ), 0 },
        { folder.Path( "wide.vcd" ), 33000000 },
        { folder.Write( "wideclose.vcd", Bus( true, 0, 200, 3000, 200 ) ), 0 },
        { folder.Write( "earlier.vcd", earlier ), 0 },
        { folder.Write( "broken.csv", broken ), 0 },
        { folder.Write( "backwards.csv", backwards ), 0 },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.path + " at " + std::to_string( c.rate ) );
        SplitFirstPass( 1, 0 );
        const std::string one = Told( c.path, c.rate );
        EXPECT_EQ( one.find( "out of order" ), std::string::npos ) << one;
        // Also more parts than threads, each thread reading several with the same block; and
        // windows around the cuts that hold a few lines only.
        const struct
        {
            unsigned parts, threads;
            size_t window;
        } splits[] = { { 2, 0, 0 }, { 3, 0, 0 }, { 7, 0, 0 }, { 7, 2, 0 }, { 7, 2, 40 } };
        for( const auto& split : splits )
        {
            SplitFirstPass( split.parts, 256, split.threads, split.window );
            EXPECT_EQ( Told( c.path, c.rate ), one )
                << split.parts << " parts on " << split.threads << " threads, windows of " << split.window;
        }
    }
    // Those read as the plain file.
    SplitFirstPass( 3, 256 );
    const std::string plain = Replace( Told( folder.Path( "grid.csv" ), 0 ), folder.Path( "grid.csv" ), "X" );
    EXPECT_EQ( Replace( Told( cr, 0 ), cr, "X" ), plain );
    EXPECT_EQ( Replace( Told( empty, 0 ), empty, "X" ), plain );
}

// A capture replaced by rename while it is read, in the first pass or between the passes, is
// read as it was when opened, whether or not the new file has the old one's size and time.
TEST( SplitPassTest, AFileRenamedOverTheCaptureIsNotRead )
{
    ScratchFolder folder;
    OnePassAfter restore;
    SplitFirstPass( 3, 256 );
    for( const bool vcd : { false, true } )
    {
        const std::string name = vcd ? "bus.vcd" : "bus.csv", text = Bus( vcd, 0, 20000, 3000 );
        // Every level inverted: the same size, other edges.
        std::string inverted = text;
        for( size_t i = 1; i < inverted.size(); ++i )
            if( inverted[ i - 1 ] == ( vcd ? '\n' : ',' ) && ( inverted[ i ] == '0' || inverted[ i ] == '1' ) )
                inverted[ i ] ^= 1;
        ASSERT_EQ( inverted.size(), text.size() );
        ASSERT_NE( inverted, text );
        const std::string path = folder.Write( name, text ), other = folder.Path( "new-" + name );
        const std::string one = Told( path, 0 );
        ASSERT_EQ( one.find( "while it was read" ), std::string::npos ) << one;
        for( const bool sameTime : { true, false } )
            for( const bool inFirstPass : { true, false } )
            {
                SCOPED_TRACE( name + ( sameTime ? ", same size and time" : ", a new time" ) +
                              ( inFirstPass ? ", in the first pass" : ", between the passes" ) );
                folder.Write( name, text );
                folder.Write( "new-" + name, inverted );
                struct stat info;
                ASSERT_EQ( stat( path.c_str(), &info ), 0 );
                const timespec times[ 2 ] = { info.st_atim,
                                              sameTime ? info.st_mtim : timespec{ info.st_mtim.tv_sec + 5, 0 } };
                ASSERT_EQ( utimensat( AT_FDCWD, other.c_str(), times, 0 ), 0 );
                const auto rename = [ & ] { ASSERT_EQ( std::rename( other.c_str(), path.c_str() ), 0 ); };
                EXPECT_EQ( inFirstPass ? Told( path, 0, rename ) : Told( path, 0, {}, rename ), one );
                EXPECT_EQ( ReadFile( path ), inverted ); // it was replaced
            }
    }
}

// More parts than threads: each part runs once, whichever thread takes it, on a thread below
// Cores() that runs no other part meanwhile; a part that throws fails the whole.
TEST( SplitPassTest, ThreadsTakeThePartsInTurn )
{
    OnePassAfter restore;
    SplitFirstPass( 3, 0 );
    std::vector<std::atomic<int>> runs( 10 ), busy( Cores() );
    std::atomic<bool> outside{ false }, shared{ false };
    EXPECT_TRUE( RunParts( runs.size(), [ & ]( size_t k, size_t thread ) {
        ++runs[ k ];
        if( thread >= busy.size() )
        {
            outside = true;
            return;
        }
        shared = shared || busy[ thread ]++ != 0;
        std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
        --busy[ thread ];
    } ) );
    for( size_t k = 0; k < runs.size(); ++k )
        EXPECT_EQ( runs[ k ].load(), 1 ) << k;
    EXPECT_FALSE( outside );
    EXPECT_FALSE( shared );
    EXPECT_FALSE( RunParts( runs.size(), [ & ]( size_t k, size_t ) {
        if( k == 7 )
            throw std::runtime_error( "part 7" );
    } ) );
    EXPECT_TRUE( RunParts( 0, []( size_t, size_t ) {} ) );
}

// Inputs of the split fuzzer (fuzz/fuzz_split.cpp), minimized: read in parts as small as a byte,
// each must tell what one pass tells, its first error included.
TEST( SplitPassTest, TinyPartsTellWhatOnePassTells )
{
    ScratchFolder folder;
    OnePassAfter restore;
    const struct
    {
        const char* name;
        U64 rate;
        size_t first; // the first line used
        std::string text;
    } cases[] = {
        // A time beyond the grid of the rate after the file's first error, and where a part
        // would begin.
        { "far.csv", 33000000, 0, "Time,,,1\n0,1,1,1\n0\n0,0,1,1\n888888888880,1,1,1" },
        { "far.vcd", 33000000, 0,
          "$timescale 1 s $end\n$var wire 1 ! a $end\n$enddefinitions $end\n#0\n1!\n#1\n?\n#1\n0!\n#888888888880\n1!\n" },
        // A time and a value on one line, parted by a vertical tab: the level before a cut is
        // the value's. Else the parts count an edge too many, and the second pass, finding one
        // less, says the capture changed.
        { "tab.vcd", 33000000, 0, "$timescale 1s $end\n$var wire 1 ! #\n$end\n#6\n\n0!\n#124\v1!\n#136\n1!" },
        // A time far before the origin near a cut: refused, not wrapped to a sample.
        { "before.csv", 33000000, 0, "Time,,,S\n\n4,0,0,1\n-50000104,1,0,1" },
        // "0!" inside a keyword block, before a cut: the levels there read backwards must not
        // take it for a value (the line "R $end" ends the block). Else the second pass says the
        // capture changed.
        { "block.vcd", 33000000, 0,
          "$timescale 1s $end\n$var wire 1 a S $end\n$var wire 1 ! s $end\n#0\n$\n0!\nR $end\n#0\n0a\n#2\n" },
        { "late.vcd", 33000000, 0,
          "$timescale 1s $end\n$var wire 1 a n $end\n$var wire 1 ! S $end\n#0\n$\n0!\nR $end\n#0\n#2\n1a" },
        // "0!" after "r1.5" is the real's identifier "0!", which the levels read backwards take
        // for a level of S until the line "r1.5" stops them: what they found is dropped when the
        // part before is read for the levels instead.
        { "real.vcd", 33000000, 0,
          "$timescale 1s $end\n$var wire 1 ! S $end\n$var wire 1 a A $end\n$var real 64 0! r $end\n1!\n#0\n"
          "x!\nx!\nx!\nx!\nx!\nx!\nx!\nx!\nx!\nx!\n#1\nr1.5\n0!\n#2\n0!\n#3\n1!\n" },
    };
    for( const auto& c : cases )
        EXPECT_EQ( SplitDisagreement( folder.Write( c.name, c.text ), c.rate, LinesFrom( c.first ) ), "" ) << c.name;
}
