/*
 * Implements the header's command-line and folder helpers. PositiveNumber and ParseOptions read
 * "--name value" pairs; a bad option ends the process with code 2. RunInFolder runs a benchmark
 * callback in a given folder, or in a fresh one under TMPDIR or /tmp that it removes unless kept.
 * An exception from the benchmark becomes exit code 1.
 */
#include "BenchSupport.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

uint64_t PositiveNumber( const char* text )
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull( text, &end, 10 );
    // The first character must be a digit, which rejects a sign or leading space that strtoull
    // would skip, and the number must reach the end. So "12" gives 12, while "12x", "-3", "" and
    // "0" give 0.
    return *text < '0' || *text > '9' || *end != '\0' ? 0 : value;
}

void ParseOptions( int argc, char** argv, const char* usage, std::initializer_list<BenchOption> options )
{
    // Arguments go in pairs, so a lone last option gets "" and is reported as bad. --help is
    // honoured in any option position.
    for( int i = 1; i < argc; i += 2 )
    {
        const std::string option = argv[ i ];
        const char* value = i + 1 < argc ? argv[ i + 1 ] : "";
        if( option == "--help" || option == "-h" )
        {
            std::fputs( usage, stdout );
            std::exit( 0 );
        }
        const auto known = std::find_if( options.begin(), options.end(),
                                         [ & ]( const BenchOption& o ) { return option == o.name; } );
        if( known == options.end() || i + 1 >= argc || !known->take( value ) )
        {
            std::fprintf( stderr, "bad option %s %s\n%s", option.c_str(), value, usage );
            std::exit( 2 );
        }
    }
}

namespace
{
std::string TemporaryFolder( const std::string& name )
{
    const char* base = std::getenv( "TMPDIR" );
    std::string pattern =
        std::string( base != nullptr && *base != '\0' ? base : "/tmp" ) + "/i3c-" + name + "-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern becomes the created folder's path.
    if( mkdtemp( &pattern[ 0 ] ) == nullptr )
        throw std::runtime_error( "cannot make a folder like " + pattern );
    return pattern;
}
}

int RunInFolder( const std::string& name, std::string folder, bool keep,
                 const std::function<int( const std::string& )>& bench )
{
    // If making the temporary folder throws, folder stays empty, result stays 1, and nothing is
    // removed.
    const bool temporary = folder.empty();
    int result = 1;
    try
    {
        if( temporary )
            folder = TemporaryFolder( name );
        else
            std::filesystem::create_directories( folder );
        result = bench( folder );
    }
    catch( const std::exception& error )
    {
        std::fprintf( stderr, "%s: %s\n", name.c_str(), error.what() );
    }
    if( temporary && !folder.empty() )
    {
        if( keep )
            std::printf( "kept %s\n", folder.c_str() );
        else
        {
            std::error_code ignored;
            std::filesystem::remove_all( folder, ignored );
        }
    }
    return result;
}
