#pragma once
// What the whole-process benchmarks share: their folder, numbers given on the command line,
// and megabytes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

// The number the text holds, or 0 when it is not a whole number above 0.
uint64_t PositiveNumber( const char* text );

// A "--name value" option: a text, or a whole number above 0 kept at most `most`.
struct BenchOption
{
    BenchOption( const char* name, std::string& text )
        : name( name ), take( [ &text ]( const char* value ) {
              text = value;
              return true;
          } )
    {
    }
    template <typename Number, typename = std::enable_if_t<std::is_integral<Number>::value>>
    BenchOption( const char* name, Number& number, uint64_t most = std::numeric_limits<Number>::max() )
        : name( name ), take( [ &number, most ]( const char* value ) {
              const uint64_t given = PositiveNumber( value );
              if( given != 0 )
                  number = Number( std::min( given, most ) );
              return given != 0;
          } )
    {
    }

    const char* name;
    std::function<bool( const char* value )> take; // false when the value is refused
};

// Reads the command line as "--name value" pairs into `options`. --help or -h prints `usage` and
// exits 0; an unknown option, or one without a value or with a refused one, prints
// "bad option NAME VALUE" and `usage` on stderr and exits 2.
void ParseOptions( int argc, char** argv, const char* usage, std::initializer_list<BenchOption> options );

// The middle value, or the mean of the two middle ones; 0 for none.
template <typename T>
T Median( std::vector<T> values )
{
    std::sort( values.begin(), values.end() );
    const size_t n = values.size();
    return n == 0 ? T() : n % 2 ? values[ n / 2 ] : ( values[ n / 2 - 1 ] + values[ n / 2 ] ) / 2;
}

inline double MB( uint64_t bytes )
{
    return double( bytes ) / 1e6;
}

// Runs the benchmark in `folder`, or, when that is empty, in a new temporary folder named after
// `name` that is removed afterwards unless `keep`. Answers the benchmark's exit code; an
// exception is reported as "name: what" and answers 1.
int RunInFolder( const std::string& name, std::string folder, bool keep,
                 const std::function<int( const std::string& )>& bench );
