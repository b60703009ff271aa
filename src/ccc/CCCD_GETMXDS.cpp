/*
 * Labels the bytes of a direct GETMXDS read by passing a table of log lines and two callbacks to
 * the shared CCCDirectReads machine, which moves mState and mCounter forward one event at a time.
 * When a defining byte arrives, AcceptDefiningByte is called; a known value records its kind and
 * sets mDefiningByteReceived. From then on, ReplyTemplates gives every reply byte the single data
 * row for that kind; without a defining byte, bytes are labelled by position. InitializeAnalyzer
 * hands the state, the counter and the flag to CCCDirectReads::Initialize, and stores the version
 * that CheckEvent passes to Check.
 */
#include "CCCD_GETMXDS.h"
#include "CCCDirectReads.h"

// Any value outside these two keys is unknown: AcceptDefiningByte then returns nullptr and leaves
// mDefiningByteReceived as it was.
const std::map<U8, CCCD_GETMXDS::DefiningByte> CCCD_GETMXDS::mDefiningByteMap{
    { 0x00, WRRDTURN },
    { 0x91, CRHDLY },
};
const std::map<CCCD_GETMXDS::DefiningByte, I3C::TemplateList> CCCD_GETMXDS::mDefiningByteTextMap{
    { WRRDTURN, { "$val", "[$val]", "WRRDTURN[$val]", "WRRDTURN [$val]" } },
    { CRHDLY, { "$val", "[$val]", "CRHDLY[$val]", "CRHDLY [$val]" } },
};
// Keys 1 to 5 match the reply position, so FrameType( mCounter ) finds its row; keys 6 and 7 are
// reached only after a defining byte.
const std::map<CCCD_GETMXDS::FrameType, I3C::TemplateList> CCCD_GETMXDS::cTextFrameType{
    { MaxWriteSpeed, { "$val", "[$val]", "MAX WRS[$val]", "Get Max Write Data Speed:[$val]" } },
    { MaxReadSpeed, { "$val", "[$val]", "MAX RDS[$val]", "Get Max Read Data Speed:[$val]" } },
    { TurnaroundLsb, { "$val", "[$val]", "MRT LSB[$val]", "Maximum Read Turnaround Time LSB:[$val]" } },
    { TurnaroundMb, { "$val", "[$val]", "MRT MB[$val]", "Maximum Read Turnaround Time MB:[$val]" } },
    { TurnaroundMsb, { "$val", "[$val]", "MRT MSB[$val]", "Maximum Read Turnaround Time MSB:[$val]" } },
    { WrrdturnData, { "$val", "[$val]", "DATA[$val]", "Data byte [$val]" } },
    { CrhdlyData, { "$val", "[$val]", "CRHDLY1[$val]", "CRHDLY1 data byte [$val]" } },
};

const CCCDirectReads::DefinedRead CCCD_GETMXDS::cCommand{
    "[%s] GETMXDS - Resetting Direct GETMXDS state.",
    "[%s] GETMXDS - Idle - Received START.",
    "[%s] GETMXDS - Start - Received START.",
    "[%s] GETMXDS - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
    "[%s] GETMXDS - Idle - Next event is a Full byte different to 0x7E.",
    "[%s] GETMXDS - Start - START condiction expected but not received.",
    { "[%s] GETMXDS - Idle - Received defining byte - 0x%x", "[%s] GETMXDS - Idle - Defining byte not implemented.",
      &AcceptDefiningByte, true },
    "[%s] GETMXDS - ReadAddress - Received FullByte.",
    "[%s] GETMXDS - Read DATA BYTE - Error. Full byte expected but it was not received.",
    &ReplyTemplates,
};

S32 CCCD_GETMXDS::mState = CCCDirectReads::DefinedRead::Idle;
U8 CCCD_GETMXDS::mCounter = 0;
CCCD_GETMXDS::DefiningByte CCCD_GETMXDS::mDefiningByte = CCCD_GETMXDS::WRRDTURN;
bool CCCD_GETMXDS::mDefiningByteReceived = false;
I3cAnalyzerSettings::I3cVersion CCCD_GETMXDS::mI3cVersion = I3cAnalyzerSettings::V1_1_1;

const I3C::TemplateList* CCCD_GETMXDS::AcceptDefiningByte( U8 value )
{
    if( !CCCDirectReads::FindDefiningByte( mDefiningByteMap, value, mDefiningByte ) )
        return nullptr;
    mDefiningByteReceived = true;
    // at() finds a row here for every kind that mDefiningByteMap can yield.
    return &mDefiningByteTextMap.at( mDefiningByte );
}

// After a defining byte every reply byte has one label; without one the bytes are told apart
// by position, and a sixth or later byte has no name.
const I3C::TemplateList* CCCD_GETMXDS::ReplyTemplates()
{
    if( mDefiningByteReceived )
        return &cTextFrameType.at( mDefiningByte == WRRDTURN ? WrrdturnData : CrhdlyData );
    CCCDirectReads::CountReply( mCounter );
    // Example: the fifth byte gives 5, equal to TurnaroundMsb, and is named; the sixth gives 6,
    // which is past it and so unnamed, even though 6 is the key of WrrdturnData.
    if( mCounter > TurnaroundMsb )
        return CCCDirectReads::UnnamedReply();
    return &cTextFrameType.at( FrameType( mCounter ) );
}

void CCCD_GETMXDS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion version )
{
    CCCDirectReads::Initialize( cCommand, lowLevel, frame, mState, mCounter, mDefiningByteReceived );
    mI3cVersion = version;
}

S32 CCCD_GETMXDS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                              I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    return CCCDirectReads::Check( cCommand, mState, mCounter, mI3cVersion, event, results, settings );
}
