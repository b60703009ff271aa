#include "BtTestSupport.h"
#include <AnalyzerHelpers.h>

namespace bttest
{
DecodeResult RunBt( const BusWaveform& bus, int mlCoding, double startingMode )
{
    DecodeOptions options = TestDecodeOptions();
    options.startingMode = startingMode;
    options.mlCoding = mlCoding;
    return RunDecoder( bus.ToCapture(), options );
}

std::string Render( const standin::StoredFrameV2& record )
{
    std::string text = record.type + "{";
    bool first = true;
    for( const FrameV2::Field& field : record.frame.Fields() )
    {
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
    return std::to_string( index ) + "," + type + "," + time + ",,,,,,,,,,,," + block + "," + data + "," + info + "," +
           error;
}

void Append( std::vector<std::string>& rows, const std::vector<std::string>& more )
{
    rows.insert( rows.end(), more.begin(), more.end() );
}
}
