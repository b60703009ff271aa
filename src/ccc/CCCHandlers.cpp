/*
 * Builds, per I3C version, the table that maps a CCC code to a decoder's two entry points, and
 * forwards events to the decoder picked. The run tables expand into per-code maps during static
 * initialisation. updateCCCHandlers merges the maps that a version lists into the shared mCCCMap,
 * with later tables overwriting earlier rows. setFunctions then picks and initialises the decoder
 * for one code, and processEvent hands it each event after that.
 */
#include "CCCHandlers.h"
#include "CCCVersionMerge.h"
#include "CCCDecoders.h"
#include <cstddef>

namespace
{
template <class Decoder>
constexpr I3cCCCHandler::HandlerPointers Use()
{
    // Both entry points must be static members, since they are stored as plain function pointers,
    // so a row needs no decoder object.
    return { &Decoder::InitializeAnalyzer, &Decoder::CheckEvent };
}

// Codes first..last are decoded by one class.
struct Run
{
    U8 first;
    U8 last;
    I3cCCCHandler::HandlerPointers handlers;
};

template <size_t N>
I3cCCCHandler::HandlerMap Build( const Run ( &runs )[ N ] )
{
    I3cCCCHandler::HandlerMap map;
    // The counter is unsigned rather than U8: for the run that ends at 0xFF, a U8 would wrap to 0
    // and never exceed last, so the loop would not end.
    for( const Run& run : runs )
        for( unsigned code = run.first; code <= run.last; ++code )
            map[ U8( code ) ] = run.handlers;
    return map;
}

// The HDR entry codes 0x20..0x27 have no row: the SDR machine takes ENTHDR0 and ENTHDR3 itself
// and reports the others as unhandled.
const Run cRunsV1_0[] = {
    { 0x00, 0x00, Use<CCCB_ENEC>() },      { 0x01, 0x01, Use<CCCB_DISEC>() },
    { 0x02, 0x05, Use<CCCB_ENTAS>() },     { 0x06, 0x06, Use<CCCB_RSTDAA>() },
    { 0x07, 0x07, Use<CCCB_ENTDAA>() },    { 0x08, 0x08, Use<CCCB_DEFTGTS>() },
    { 0x09, 0x09, Use<CCCB_SETMWL>() },    { 0x0A, 0x0A, Use<CCCB_SETMRL>() },
    { 0x0B, 0x0B, Use<CCCB_ENTTM>() },     { 0x0C, 0x1F, Use<CCC_Generic>() },
    { 0x28, 0x28, Use<CCCB_SETXTIME>() },  { 0x29, 0x7F, Use<CCC_Generic>() },
    { 0x80, 0x80, Use<CCCD_ENEC>() },      { 0x81, 0x81, Use<CCCD_DISEC>() },
    { 0x82, 0x85, Use<CCCD_ENTAS>() },     { 0x86, 0x86, Use<CCCD_RSTDAA>() },
    { 0x87, 0x87, Use<CCCD_SETDASA>() },   { 0x88, 0x88, Use<CCCD_SETNEWDA>() },
    { 0x89, 0x89, Use<CCCD_SETMWL>() },    { 0x8A, 0x8A, Use<CCCD_SETMRL>() },
    { 0x8B, 0x8B, Use<CCCD_GETMWL>() },    { 0x8C, 0x8C, Use<CCCD_GETMRL>() },
    { 0x8D, 0x8D, Use<CCCD_GETPID>() },    { 0x8E, 0x8E, Use<CCCD_GETBCR>() },
    { 0x8F, 0x8F, Use<CCCD_GETDCR>() },    { 0x90, 0x90, Use<CCCD_GETSTATUS>() },
    { 0x91, 0x91, Use<CCCD_GETACCCR>() },  { 0x92, 0x92, Use<CCC_Generic>() },
    { 0x93, 0x93, Use<CCCD_SETBRGTGT>() }, { 0x94, 0x94, Use<CCCD_GETMXDS>() },
    { 0x95, 0x95, Use<CCCD_GETHDRCAP>() }, { 0x96, 0x97, Use<CCC_Generic>() },
    { 0x98, 0x98, Use<CCCD_SETXTIME>() },  { 0x99, 0x99, Use<CCCD_GETXTIME>() },
    { 0x9A, 0xFF, Use<CCC_Generic>() },
};

// What I3C 1.1 adds; every row replaces a 1.0 row.
const Run cRunsV1_1[] = {
    { 0x0C, 0x0C, Use<CCCB_SETBUSCON>() }, { 0x12, 0x12, Use<CCCB_ENDXFER>() },
    { 0x29, 0x29, Use<CCCB_SETAASA>() },   { 0x2A, 0x2A, Use<CCCB_RSTACT>() },
    { 0x2B, 0x2B, Use<CCCB_DEFGRPA>() },   { 0x2C, 0x2C, Use<CCCB_RSTGRPA>() },
    { 0x2D, 0x2D, Use<CCCB_MLANE>() },     { 0x92, 0x92, Use<CCCD_ENDXFER>() },
    { 0x95, 0x95, Use<CCCD_GETCAPS>() },   { 0x96, 0x96, Use<CCCD_SETROUTE>() },
    { 0x9A, 0x9A, Use<CCCD_RSTACT>() },    { 0x9B, 0x9B, Use<CCCD_SETGRPA>() },
    { 0x9C, 0x9C, Use<CCCD_RSTGRPA>() },   { 0x9D, 0x9D, Use<CCCD_MLANE>() },
};
}

// The 1.0 table names every code except 0x20..0x27, while the 1.1 table names only the codes it
// decodes differently, so it only works merged over the 1.0 one.
const I3cCCCHandler::HandlerMap I3cCCCHandler::mCCCMapV1_0 = Build( cRunsV1_0 );
const I3cCCCHandler::HandlerMap I3cCCCHandler::mCCCMapV1_1 = Build( cRunsV1_1 );

// Versions 1.1.1 and 1.2 decode like 1.1; only their texts differ.
const std::map<I3cAnalyzerSettings::I3cVersion, std::vector<const I3cCCCHandler::HandlerMap*>>
    I3cCCCHandler::mVersionsHandlersMap = {
        { I3cAnalyzerSettings::V1_0, { &mCCCMapV1_0 } },
        { I3cAnalyzerSettings::V1_1, { &mCCCMapV1_0, &mCCCMapV1_1 } },
        { I3cAnalyzerSettings::V1_1_1, { &mCCCMapV1_0, &mCCCMapV1_1 } },
        { I3cAnalyzerSettings::V1_2, { &mCCCMapV1_0, &mCCCMapV1_1 } },
    };

// This map is shared by all handler objects and stays empty until updateCCCHandlers runs; before
// that, every setFunctions call answers false.
I3cCCCHandler::HandlerMap I3cCCCHandler::mCCCMap;

void I3cCCCHandler::updateCCCHandlers( I3cAnalyzerSettings::I3cVersion version )
{
    // For V1_1 the 1.0 map is merged first and the 1.1 map then replaces codes such as 0x95, so
    // GETCAPS takes the place of GETHDRCAP.
    MergeForVersion( mVersionsHandlersMap, version,
                     []( const HandlerMap& table ) { insertOrUpdateMapItems( mCCCMap, table ); } );
}

void I3cCCCHandler::insertOrUpdateMapItems( HandlerMap& destination, const HandlerMap& source )
{
    // operator[] adds a code that is missing and overwrites one that is already there.
    for( const auto& row : source )
        destination[ row.first ] = row.second;
}

bool I3cCCCHandler::setFunctions( U8 code, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                  I3cAnalyzerSettings::I3cVersion version )
{
    const auto row = mCCCMap.find( code );
    if( row == mCCCMap.end() )
        return false;
    // The pointers are stored before initialising, so every later processEvent call goes to this
    // decoder.
    mHandlers = row->second;
    // Every row is built by Use, so both pointers are set here.
    mHandlers.InitializeAnalyzer( lowLevel, frame, version );
    return true;
}

S32 I3cCCCHandler::processEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                                 I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // Without a decoder started there is no command to continue: report it as broken.
    if( mHandlers.CheckEvent == nullptr )
        return ProtocolError;
    return mHandlers.CheckEvent( event, results, settings );
}
