/*
 * Decodes a direct GETCAPS command through the shared defined-read decoder, which calls back into
 * this class. AcceptDefiningByte maps a defining byte value to one of five formats and returns
 * that format's row 0. ReplyTemplates counts each reply and returns the row to show it with.
 * Without a defining byte, replies use the generic GETCAP rows. All state is in class statics that
 * InitializeAnalyzer resets, and the I3C version it stores is passed to every Check call.
 */
#include "CCCD_GETCAPS.h"
#include "CCCDirectReads.h"
#include <string>

namespace
{
// Rows 1..replies: "<name><n>[$val]" and "<name><n> byte [$val] + $tbit"; row 0, when the
// format has a defining byte, "Defining byte: <name> ...".
CCCD_GETCAPS::Format Rows( const std::string& name, U8 replies, bool definingByte )
{
    CCCD_GETCAPS::Format rows;
    if( definingByte )
        rows[ 0 ] = { "$val", "[$val]", "DEF BYT[$val]", "Defining byte: " + name + " [$val] + Parity $tbit" };
    // n is a U8, so replies must stay below 255 for this loop to end. Example: Rows("CRCAPS", 2,
    // true) fills row 0 with the defining byte texts and rows 1 and 2 with CRCAPS1 and CRCAPS2.
    for( U8 n = 1; n <= replies; ++n )
    {
        const std::string field = name + std::to_string( n );
        rows[ n ] = { "$val", "[$val]", field + "[$val]", field + " byte [$val] + $tbit" };
    }
    return rows;
}
}

// The raw defining byte values that are recognised; any other value makes AcceptDefiningByte
// return nullptr.
const std::map<U8, CCCD_GETCAPS::DefiningByte> CCCD_GETCAPS::mDefiningByteMap{
    { 0x00, TGTCAPS }, { 0x5A, TESTPAT }, { 0x91, CRCAPS }, { 0x93, VTCAPS }, { 0xD7, DBGCAPS },
};
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextFrameFormat1 = Rows( "GETCAP", 4, false );
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextTgtcapsFormat = Rows( "TGTCAPS", 4, true );
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextTestpatFormat = Rows( "TESTPAT", 4, true );
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextCrcapsFormat = Rows( "CRCAPS", 2, true );
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextVtcapsFormat = Rows( "VTCAPS", 2, true );
// Every DBGCAPS reply byte has the one row, whose short text reads "DBCAPS".
const CCCD_GETCAPS::Format CCCD_GETCAPS::cTextDbgcapsFormat{
    { 0, { "$val", "[$val]", "DEF BYT[$val]", "Defining byte: DBGCAPS [$val] + Parity $tbit" } },
    { 1, { "$val", "[$val]", "DBCAPS[$val]", "DBGCAPS byte [$val] + $tbit" } },
};
// Holds only addresses of the formats above, so building it does not need them to be built first.
// cTextFrameFormat1 is left out because it has no defining byte.
const std::map<CCCD_GETCAPS::DefiningByte, const CCCD_GETCAPS::Format*> CCCD_GETCAPS::cFormats{
    { TGTCAPS, &cTextTgtcapsFormat }, { TESTPAT, &cTextTestpatFormat }, { CRCAPS, &cTextCrcapsFormat },
    { VTCAPS, &cTextVtcapsFormat },   { DBGCAPS, &cTextDbgcapsFormat },
};

const CCCDirectReads::DefinedRead CCCD_GETCAPS::cCommand{
    "[%s] GETCAPS - Resetting Direct GETCAPS state.",
    "[%s] GETCAPS - Idle - Received START.",
    "[%s] GETCAPS - Start - Received START.",
    "[%s] GETCAPS - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
    "[%s] GETCAPS - Idle - Next event is a Full byte different to 0x7E.",
    "[%s] GETCAPS - Start - START condiction expected but not received.",
    { "[%s] GETCAPS - Idle - Received defining byte - 0x%X", "[%s] GETCAPS - Idle - Defining byte not implemented.",
      &AcceptDefiningByte, true },
    "[%s] GETCAPS - DecTargetAddress - Received FullByte.",
    "[%s] GETCAPS - Read DATA BYTE - Error. Full byte expected but it was not received.",
    &ReplyTemplates,
};

S32 CCCD_GETCAPS::mState = CCCDirectReads::DefinedRead::Idle;
U8 CCCD_GETCAPS::mCounter = 0;
// This is read only while mDefiningByteReceived is true, so its starting value never selects a
// format.
CCCD_GETCAPS::DefiningByte CCCD_GETCAPS::mDefiningByte = CCCD_GETCAPS::TGTCAPS;
bool CCCD_GETCAPS::mDefiningByteReceived = false;
I3cAnalyzerSettings::I3cVersion CCCD_GETCAPS::mI3cVersion = I3cAnalyzerSettings::V1_1_1;

const I3C::TemplateList* CCCD_GETCAPS::AcceptDefiningByte( U8 value )
{
    // mDefiningByte is passed in to receive the match. With no match the flag stays false, and the
    // replies keep using the generic rows.
    if( !CCCDirectReads::FindDefiningByte( mDefiningByteMap, value, mDefiningByte ) )
        return nullptr;
    mDefiningByteReceived = true;
    return &cFormats.at( mDefiningByte )->at( 0 );
}

const I3C::TemplateList* CCCD_GETCAPS::ReplyTemplates()
{
    // Each reply is counted before its row is chosen. mCounter picks the row in every format
    // except DBGCAPS, which always uses row 1.
    CCCDirectReads::CountReply( mCounter );
    if( !mDefiningByteReceived )
        return CCCDirectReads::Row( cTextFrameFormat1, mCounter );
    return CCCDirectReads::Row( *cFormats.at( mDefiningByte ), mDefiningByte == DBGCAPS ? U8( 1 ) : mCounter );
}

void CCCD_GETCAPS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion version )
{
    // The table and three state values go to the shared reset. mDefiningByte is not among them,
    // because it is read only behind mDefiningByteReceived.
    CCCDirectReads::Initialize( cCommand, lowLevel, frame, mState, mCounter, mDefiningByteReceived );
    mI3cVersion = version;
}

S32 CCCD_GETCAPS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                              I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    return CCCDirectReads::Check( cCommand, mState, mCounter, mI3cVersion, event, results, settings );
}
