// Zero-delay simulation dumps of the bus scenarios against their normal form.
//
// Each scenario of the waveform builders (BusScenarios) is written as a change-list CSV as built
// (SDA changing mid-phase), as a zero-delay simulation dumps it (SDA's changes in each SCL-low
// phase moved onto the SCL fall) and, where it visits HDR-DDR, with the words' SCL-high changes
// moved onto the rise too. Each form is decoded by i3c-decode; a form is read right when its
// bubbles and its export without the time column are those of the normal form, and warned when
// the run says frames were marked undersampled. Prints each form that is misread or warned, and
// the counts: misread and warned, misread and silent, read right and warned, read right and
// silent. Exits 1 when a dump is misread and silent or read right and warned.
//
//   build/bench/bench_zero_delay                        # the i3c-decode of this build
//   build/bench/bench_zero_delay --program /other/build/i3c-decode --folder DIR
#include "BenchSupport.h"
#include "BusScenarios.h"
#include "ChildRun.h"
#include "ZeroDelay.h"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
struct Options
{
    std::string program = I3C_DECODE_PATH;
    std::string folder; // "" for a temporary one
};

std::string Contents( const std::string& path )
{
    std::ifstream in( path, std::ios::binary );
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Decoded
{
    std::string bubbles, untimed, err;
};

// The export without its time column (the third).
std::string Untimed( const std::string& exported )
{
    std::istringstream lines( exported );
    std::string untimed;
    for( std::string line; std::getline( lines, line ); )
    {
        const size_t second = line.find( ',', line.find( ',' ) + 1 );
        const size_t third = line.find( ',', second + 1 );
        untimed += second == std::string::npos || third == std::string::npos
                       ? line + "\n"
                       : line.substr( 0, second ) + line.substr( third ) + "\n";
    }
    return untimed;
}

// The files are named after `name`, so that a kept folder holds every form and its outputs.
Decoded Decode( const std::string& program, const std::string& name, const Capture& capture )
{
    const std::string csv = name + ".csv", out = name + "-export.csv", bubbles = name + "-bubbles.txt",
                      err = name + "-stderr.txt";
    WriteChangeListCsv( capture, csv );
    const ChildRun run = RunChild( { program, csv, "-o", out, "--bubbles", bubbles }, "", err );
    if( !run.Succeeded() )
        throw std::runtime_error( "i3c-decode failed on a form, see " + err );
    return { Contents( bubbles ), Untimed( Contents( out ) ), Contents( err ) };
}

int Sweep( const Options& options, const std::string& folder )
{
    const std::string program = FindProgram( options.program );
    if( program.empty() )
        throw std::runtime_error( "no program at " + options.program + " (build i3c-decode or give --program)" );
    unsigned counts[ 2 ][ 2 ] = {}; // [misread][warned]
    unsigned forms = 0;
    unsigned index = 0;
    for( const BusScenario& scenario : BusScenarios() )
    {
        const std::string name = folder + "/" + std::to_string( index++ );
        const Decoded normal = Decode( program, name, scenario.capture );
        if( !normal.err.empty() )
            std::printf( "normal form of %s warned: %s", scenario.name.c_str(), normal.err.c_str() );
        struct
        {
            const char* name;
            bool made;
            Capture capture;
        } zeroDelay[] = { { "SCL-low changes on the fall", true, ZeroDelayForm( scenario.capture ) },
                          { "HDR-DDR changes on either edge", scenario.ddrFrom != scenario.ddrTo,
                            ZeroDelayForm( scenario.capture, scenario.ddrFrom, scenario.ddrTo ) } };
        for( const auto& form : zeroDelay )
        {
            if( !form.made )
                continue;
            const Decoded decoded = Decode( program, name + "-" + std::to_string( ++forms ), form.capture );
            const bool misread = decoded.bubbles != normal.bubbles || decoded.untimed != normal.untimed;
            const bool warned = decoded.err.find( "marked undersampled" ) != std::string::npos;
            ++counts[ misread ][ warned ];
            if( misread || !decoded.err.empty() )
                std::printf( "%s: %s, %s: %s, %s%s", name.c_str(), scenario.name.c_str(), form.name, misread ? "misread" : "read right",
                             warned ? "warned: " : "silent\n", warned ? decoded.err.c_str() : "" );
        }
    }
    std::printf( "%u zero-delay forms: misread and warned %u, misread and silent %u, read right and warned %u, read "
                 "right and silent %u\n",
                 forms, counts[ 1 ][ 1 ], counts[ 1 ][ 0 ], counts[ 0 ][ 1 ], counts[ 0 ][ 0 ] );
    return counts[ 1 ][ 0 ] + counts[ 0 ][ 1 ] == 0 ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv,
                  "usage: bench_zero_delay [--program PATH] [--folder DIR]\n"
                  "decodes the bus scenarios as zero-delay simulations dump them against their normal form",
                  { { "--program", options.program }, { "--folder", options.folder } } );
    return RunInFolder( "bench_zero_delay", options.folder, !options.folder.empty(),
                        [ & ]( const std::string& folder ) { return Sweep( options, folder ); } );
}
