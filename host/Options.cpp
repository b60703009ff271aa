/*
 * Turns the command line into a CommandLine. Options that take a value are looked up in a table of
 * setters, which store the value in line.decode or line. The setters translate choice names
 * through cChoices and check counts and file names. Help, version and verbose are plain flags.
 * Only after every argument is read are the positional arguments and the mix of a capture file
 * with --simulate checked, unless help or version was asked for.
 */
#include "Options.h"
#include "TimeGrid.h"
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace
{
// One option whose values are names typed by the user, each mapped to the list value the plug-in
// setting takes.
struct Choice
{
    const char* option;
    std::vector<std::pair<std::string, double>> values; // as typed -> list value
};

// The indices are fixed: 0 is version, 1 start mode, 2 address display, 3 read header, and 4 ML
// coding. ParseCommandLine and OptionsBesideSettings refer to the entries by these indices.
const Choice cChoices[] = {
    { "--i3c-version", { { "1.0", 0 }, { "1.1", 1 }, { "1.1.1", 2 }, { "1.2", 3 } } },
    { "--start-mode", { { "sdr", 0 }, { "hdr-ddr", 1 }, { "hdr-bt", 2 } } },
    { "--address-display", { { "7", 0 }, { "8", 1 } } },
    { "--read-header", { { "ibi", 0 }, { "i2c", 1 }, { "i3c", 2 } } },
    { "--ml-coding", { { "single", 0 }, { "dual", 1 }, { "quad", 2 } } },
};

// Matching ignores case, so "SDR" is accepted as "sdr". The error lists the allowed names as
// typed, for example "sdr, hdr-ddr or hdr-bt".
double ChoiceValue( const Choice& choice, const std::string& text )
{
    std::string lower = text;
    std::transform( lower.begin(), lower.end(), lower.begin(), []( unsigned char c ) { return char( std::tolower( c ) ); } );
    std::string allowed;
    for( size_t i = 0; i < choice.values.size(); ++i )
    {
        if( choice.values[ i ].first == lower )
            return choice.values[ i ].second;
        allowed += ( i == 0 ? "" : i + 1 == choice.values.size() ? " or " : ", " ) + choice.values[ i ].first;
    }
    throw UsageError( "bad value '" + text + "' for " + choice.option + " (use " + allowed + ")" );
}

// At most 10 digits keeps std::stoull from overflowing before the maximum is compared. Zero is
// refused, as are signs and spaces. For --simulate, "1000000000" is accepted and "1000000001" is
// refused.
U64 Count( const std::string& option, const std::string& text, U64 maximum )
{
    if( text.empty() || text.size() > 10 || text.find_first_not_of( "0123456789" ) != std::string::npos ||
        std::stoull( text ) == 0 || std::stoull( text ) > maximum )
        throw UsageError( "bad value '" + text + "' for " + option + " (use a whole number from 1 to " +
                          std::to_string( maximum ) + ")" );
    return std::stoull( text );
}

// An empty name would otherwise mean standard output for -o and nothing for the others.
std::string OutputPath( const std::string& option, const std::string& path )
{
    if( path.empty() )
        throw UsageError( "bad value '' for " + option + " (name a file)" );
    return path;
}

// "-" is standard output, which is also what the export goes to when no file is named.
std::string ExportPath( const std::string& option, const std::string& path )
{
    if( path.empty() )
        throw UsageError( "bad value '' for " + option + " (name a file, or - for standard output)" );
    return path == "-" ? std::string() : path;
}
}

// Lists version, address display and read header, the choices a settings string does not carry,
// when they differ from the defaults, in the form they are typed. An i3cVersion of 3 gives
// "--i3c-version 1.2", and the default 2 gives nothing. Start mode and ML coding are left out.
std::string OptionsBesideSettings( const DecodeOptions& decode )
{
    const DecodeOptions defaults;
    const std::pair<const Choice&, double DecodeOptions::*> uncarried[] = {
        { cChoices[ 0 ], &DecodeOptions::i3cVersion },
        { cChoices[ 2 ], &DecodeOptions::addressDisplay },
        { cChoices[ 3 ], &DecodeOptions::readHeader } };
    std::string options;
    for( const auto& [ choice, member ] : uncarried )
        if( decode.*member != defaults.*member )
            for( const auto& [ typed, value ] : choice.values )
                if( value == decode.*member )
                    options += ( options.empty() ? "" : " " ) + std::string( choice.option ) + " " + typed;
    return options;
}

CommandLine ParseCommandLine( const std::vector<std::string>& arguments )
{
    CommandLine line;
    DecodeOptions& decode = line.decode;
    // Cleared here so that a settings string's start mode and ML coding stand unless those options
    // are typed. The setters for those options set the flags back to true.
    decode.startingModeGiven = false;
    decode.mlCodingGiven = false;

    // Remembered so that a channel option given together with --simulate can be refused by name.
    std::string channelOption; // the latest channel given, if any
    const std::map<std::string, std::function<void( const std::string& )>> valued = {
        { "--plugin", [ & ]( const std::string& v ) { decode.pluginPath = v; } },
        { "--scl", [ & ]( const std::string& v ) { decode.scl = v; channelOption = "--scl"; } },
        { "--sda", [ & ]( const std::string& v ) { decode.sda = v; channelOption = "--sda"; } },
        { "--sda1", [ & ]( const std::string& v ) { decode.lanes[ 0 ] = v; channelOption = "--sda1"; } },
        { "--sda2", [ & ]( const std::string& v ) { decode.lanes[ 1 ] = v; channelOption = "--sda2"; } },
        { "--sda3", [ & ]( const std::string& v ) { decode.lanes[ 2 ] = v; channelOption = "--sda3"; } },
        { "--i3c-version", [ & ]( const std::string& v ) { decode.i3cVersion = ChoiceValue( cChoices[ 0 ], v ); } },
        { "--start-mode",
          [ & ]( const std::string& v ) {
              decode.startingMode = ChoiceValue( cChoices[ 1 ], v );
              decode.startingModeGiven = true;
          } },
        { "--address-display", [ & ]( const std::string& v ) { decode.addressDisplay = ChoiceValue( cChoices[ 2 ], v ); } },
        { "--read-header", [ & ]( const std::string& v ) { decode.readHeader = ChoiceValue( cChoices[ 3 ], v ); } },
        { "--ml-coding",
          [ & ]( const std::string& v ) {
              decode.mlCoding = ChoiceValue( cChoices[ 4 ], v );
              decode.mlCodingGiven = true;
          } },
        { "--sample-rate", [ & ]( const std::string& v ) { line.sampleRate = Count( "--sample-rate", v, cHighestSampleRate ); } },
        { "--simulate",
          [ & ]( const std::string& v ) {
              // Every simulated transition is held in memory; beyond this it would not fit.
              line.simulateSamples = Count( "--simulate", v, 1000000000ULL );
              line.simulate = true;
          } },
        { "--settings", [ & ]( const std::string& v ) { decode.settingsString = v; } },
        { "--output", [ & ]( const std::string& v ) { decode.exportPath = ExportPath( "--output", v ); } },
        { "-o", [ & ]( const std::string& v ) { decode.exportPath = ExportPath( "-o", v ); } },
        { "--bubbles", [ & ]( const std::string& v ) { line.bubblesPath = OutputPath( "--bubbles", v ); } },
        { "--table", [ & ]( const std::string& v ) { line.tablePath = OutputPath( "--table", v ); } },
        { "--markers", [ & ]( const std::string& v ) { line.markersPath = OutputPath( "--markers", v ); } },
    };
    // Only the part before '=' is compared, so "--sda=x" counts as an option too.
    const auto isOption = [ & ]( const std::string& argument ) {
        const std::string name = argument.substr( 0, argument.find( '=' ) );
        return valued.count( name ) != 0 || name == "-h" || name == "--help" || name == "-v" || name == "--verbose" ||
               name == "--version";
    };

    std::vector<std::string> positional;
    for( size_t i = 0; i < arguments.size(); ++i )
    {
        const std::string& argument = arguments[ i ];
        // Everything after "--" is positional, even if it starts with '-'.
        if( argument == "--" )
        {
            positional.insert( positional.end(), arguments.begin() + long( i ) + 1, arguments.end() );
            break;
        }
        // A lone "-" is positional because it is shorter than two characters.
        if( argument.size() < 2 || argument[ 0 ] != '-' )
        {
            positional.push_back( argument );
            continue;
        }
        std::string name = argument, value;
        bool inlineValue = false;
        const size_t equals = argument.find( '=' );
        // Only long options take "=value". "-o=x" keeps its whole text as the name and is refused
        // as unknown.
        if( argument.compare( 0, 2, "--" ) == 0 && equals != std::string::npos )
        {
            name = argument.substr( 0, equals );
            value = argument.substr( equals + 1 );
            inlineValue = true;
        }
        // Flags given with a value, such as "--help=1", fall through to the table lookup and are
        // refused as unknown.
        if( ( name == "-h" || name == "--help" ) && !inlineValue )
        {
            line.help = true;
            continue;
        }
        if( name == "--version" && !inlineValue )
        {
            line.version = true;
            continue;
        }
        if( ( name == "-v" || name == "--verbose" ) && !inlineValue )
        {
            line.verbose = true;
            continue;
        }
        const auto handler = valued.find( name );
        if( handler == valued.end() )
            throw UsageError( "unknown option '" + name + "'" );
        if( !inlineValue )
        {
            if( i + 1 >= arguments.size() )
                throw UsageError( "option " + name + " needs a value" );
            // "--scl -o out.csv" forgot the channel; taking "-o" as its name would hide that.
            if( isOption( arguments[ i + 1 ] ) )
                throw UsageError( "option " + name + " needs a value, not the option '" + arguments[ i + 1 ] + "'" +
                                  ( name.compare( 0, 2, "--" ) == 0
                                        ? " (write " + name + "=" + arguments[ i + 1 ] + " for such a value)"
                                        : std::string() ) );
            // The next argument is consumed as the value, so it is not also read as positional.
            value = arguments[ ++i ];
        }
        handler->second( value );
    }

    // Help and version return before the checks below, so they work even without a capture file.
    if( line.help || line.version )
        return line;
    if( positional.size() > 1 )
        throw UsageError( "unexpected argument '" + positional[ 1 ] + "'" );
    if( line.simulate && !positional.empty() )
        throw UsageError( "give either a capture file or --simulate, not both" );
    if( !line.simulate && positional.empty() )
        throw UsageError( "no capture file given" );
    if( line.simulate && !channelOption.empty() )
        throw UsageError( channelOption + " does not apply to --simulate: the simulation has its own channels" );
    // At most one positional argument remains here, as refused above.
    if( !positional.empty() )
        line.capturePath = positional[ 0 ];
    return line;
}

const char* UsageText()
{
    // Kept within 80 columns.
    return "usage: i3c-decode [OPTIONS] CAPTURE       decode a capture file\n"
           "       i3c-decode [OPTIONS] --simulate N  decode the first N samples of the\n"
           "                                          plug-in's simulated traffic\n"
           "  --plugin PATH        plug-in to load (default: libI3cAnalyzer.so beside\n"
           "                       the program)\n"
           "  --scl CH --sda CH    channels by name, any case, or by number (0 is the\n"
           "                       first channel; in a CSV the first column after the\n"
           "                       time); default \"SCL\" and \"SDA\". A VCD variable is\n"
           "                       named by its full path (top.i3c.scl) or by a trailing\n"
           "                       part of it (i3c.scl, scl) when that is unique; names\n"
           "                       on one identifier code are one channel, and one\n"
           "                       number, as the channel lists show them\n"
           "  --sda1 CH --sda2 CH --sda3 CH\n"
           "                       extra lanes; by default SDA1..SDA3 beside the chosen\n"
           "                       SDA (in its scope) when the capture has them;\n"
           "                       \"none\" leaves one out. With --simulate these and\n"
           "                       --scl, --sda are refused: it has its own channels\n"
           "  --i3c-version 1.0|1.1|1.1.1|1.2   default 1.1.1\n"
           "  --start-mode sdr|hdr-ddr|hdr-bt   default sdr\n"
           "  --address-display 7|8             default 7\n"
           "  --read-header ibi|i2c|i3c         default ibi (\"Default S+Addr/R Decoding\")\n"
           "  --ml-coding single|dual|quad      default single\n"
           "  --sample-rate HZ     CSV and VCD captures: the sample grid, each time\n"
           "                       rounded to its nearest sample; refused when edges at\n"
           "                       distinct times would fall on one sample (default:\n"
           "                       the coarsest grid on which every time falls, at most\n"
           "                       1 GHz); a sigrok session keeps its own rate. With\n"
           "                       --simulate: the simulation's sample rate (default\n"
           "                       10 MHz)\n"
           "  --settings STRING    a settings string saved by this plug-in (-v prints the\n"
           "                       run's), loaded before the options above are applied\n"
           "  -o, --output FILE    the export file (default or \"-\": standard output)\n"
           "  --bubbles FILE       one line per frame: its index, then each bubble text,\n"
           "                       tab-separated\n"
           "  --table FILE         the FrameV2 records, one JSON object per line: type,\n"
           "                       start, end, fields in order\n"
           "  --markers FILE       one line per marker: sample, kind, channel,\n"
           "                       tab-separated\n"
           "  -v, --verbose        say which channels were read, their edges, duration\n"
           "                       and sample rate, and the run's settings string with\n"
           "                       the decoder options it does not carry\n"
           "  -h, --help           show this text\n"
           "  --version            show the program's version\n"
           "Output files are replaced only when the whole run succeeds; streams such as\n"
           "standard output are written as the run goes.\n"
           "Capture formats: change-list CSV (header 'Time [s],SCL,SDA'; the time unit\n"
           "may be s, ms, us, \xC2\xB5s or ns), VCD (1-bit variables; 'z' reads as high,\n"
           "'x' keeps the line's level) and sigrok sessions (.sr). A capture is read\n"
           "twice, so it must be a regular file: save a pipe's output to a file first.\n";
}
