// Writes the seed corpus of fuzz_split: a short bus session as a change-list CSV and as a VCD,
// read on their own grids and at a rate, and small files in the forms the readers take apart
// (blank lines, quoted cells, exponents and negative times in a CSV; value blocks, 'x' and 'z',
// shared identifiers, vectors, keyword blocks among the values, times and values on one line
// in a VCD). Each seed is the settings byte and the file (see fuzz_split.cpp).
//   fuzz_split_seeds FOLDER
#include "Capture.h"
#include "SdrWaveform.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string sFolder;
int sCount = 0;

// `settings`: the rate (0 to 3), the first line used times 4, the window times 16.
void Save( const std::string& name, char settings, const std::string& text )
{
    std::ofstream out( sFolder + "/" + name, std::ios::binary );
    out << settings << text;
    ++sCount;
}

std::string ReadBack( const std::string& path )
{
    std::ifstream in( path, std::ios::binary );
    std::string text( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
    std::remove( path.c_str() );
    return text;
}

// A private write of one byte on a 12.5 MHz bus sampled at 100 MHz, SDA1 beside it.
Capture Session()
{
    SdrWaveform bus( 100000000, 12.5e6, 1 );
    bus.Idle( 2 );
    bus.Start();
    bus.Address( 0x30, false );
    bus.Write( 0xA5 );
    bus.Stop();
    bus.Idle( 2 );
    return bus.ToCapture();
}

const struct
{
    const char* name;
    const char* text;
} cFiles[] = {
    { "csv-forms", "Time [us],SCL,SDA,SDA1,other,\n-0.5,1,1,0,1,\n\n0,0,1,0,1,\n1.5e-1,0,0,1,1,\n0.25,\"1\",0,1,0,\n"
                   "0.25,0,0,1,1,\r\n1,1,1,1,1,\n1,1,0,1,1,\n3.000,0,0,0,0,\n" },
    { "csv-quoted", "\"Time (ns)\",\"S,CL\",SDA,\"a \"\"b\"\"\"\n0,1,1,1\n10,0,1,1\n20,0,0,1\n20,1,0,0\n30,1,1,0\n" },
    { "vcd-forms",
      "$date today $end\n$version sim $end\n$timescale 10 ns $end\n$scope module top $end\n$scope module i3c $end\n"
      "$var wire 1 ! SCL $end\n$var reg 1 \" SDA $end\n$var wire 1 # SDA1 $end\n$var wire 1 ! scl_port $end\n"
      "$var wire 8 $ data [7:0] $end\n$upscope $end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n1!\n1\"\nz#\n"
      "b00000000 $\n$end\n#5\n0!\n#7\n0\"\nx#\n#7\n1#\n#9 1!\n#12\nb1 \"\nb10100101 $\n#12\n0!\n1!\n#15\n0!\n#20\n1\"\n"
      "1!\n" },
    { "vcd-blocks", "$timescale 1 ps $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n$enddefinitions $end\n"
                    "1!\n1\"\n#100\n0!\n$comment a note\n#150\n$end\n#200\n0\"\n$dumpoff\nx!\nx\"\n$end\n#300\n$dumpon\n1!\n"
                    "1\"\n$end\n#400\nb0\n!\n#500\n1!\n" },
    { "vcd-late-levels", "$timescale 1 us $end\n$var wire 1 a SCL $end\n$var wire 1 b SDA $end\n$var wire 1 c SDA1 $end\n"
                         "$enddefinitions $end\n#1\n0a\n#2\n1a\n#3\n0a\n#4\n1a\n0b\n#5\n0a\n#6\n1a\n#7\n0c\n#8\n0a\n#9\n1a\n"
                         "1b\n#10\n0a\n" },
};
}

int main( int argc, char** argv )
{
    if( argc != 2 )
    {
        std::fprintf( stderr, "usage: fuzz_split_seeds FOLDER\n" );
        return 2;
    }
    sFolder = argv[ 1 ];
    const Capture session = Session();
    const std::string path = sFolder + "/.written";
    WriteChangeListCsv( session, path );
    const std::string csv = ReadBack( path );
    WriteVcd( session, path );
    const std::string vcd = ReadBack( path );
    // The file's grid and 33 MHz, with the usual windows and with windows of 8 and 24 bytes.
    for( const char settings : { 0x00, 0x02, 0x12, 0x20 } )
    {
        Save( "session-csv-" + std::to_string( int( settings ) ), settings, csv );
        Save( "session-vcd-" + std::to_string( int( settings ) ), settings, vcd );
        for( const auto& file : cFiles )
            Save( file.name + std::string( "-" ) + std::to_string( int( settings ) ), settings, file.text );
    }
    std::printf( "%d seeds in %s\n", sCount, sFolder.c_str() );
    return 0;
}
