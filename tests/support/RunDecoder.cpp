/*
 * Helpers tests use to run the decoder: default options with the built plug-in and a 60-second
 * watchdog, a runner that fills in an empty plug-in path, the export text split into lines, and
 * paths to stored captures.
 */
#include "RunDecoder.h"
#include <sstream>

DecodeOptions TestDecodeOptions()
{
    DecodeOptions options;
    options.pluginPath = I3C_PLUGIN_PATH;
    options.watchdogSeconds = 60;
    return options;
}

DecodeResult RunDecoder( const Capture& capture, DecodeOptions options )
{
    // Options built without a plug-in path get the built plug-in here rather than reaching
    // DecodeCapture empty.
    if( options.pluginPath.empty() )
        options.pluginPath = I3C_PLUGIN_PATH;
    return DecodeCapture( capture, options );
}

std::vector<std::string> ExportLines( const DecodeResult& result )
{
    std::vector<std::string> lines;
    std::istringstream in( result.exportText );
    std::string line;
    while( std::getline( in, line ) )
        lines.push_back( line );
    return lines;
}

std::string SharedCapturePath( const std::string& fileName )
{
    return std::string( I3C_SOURCE_DIR ) + "/tests/data/" + fileName;
}
