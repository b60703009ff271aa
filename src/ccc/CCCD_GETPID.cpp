/*
 * Decodes a direct GETPID in three states. The Idle step hands events to CCCSteps::DirectIdleStep
 * with DecodingAddr as the state to move to; the address step takes the target address; OnPidByte
 * then labels each reply byte by its count. mState and mPidBytesCounter are static and persist
 * between CheckEvent calls, InitializeAnalyzer resets both, and the version is ignored. After the
 * sixth byte, a look-ahead decides whether the next target starts or only the counter is cleared.
 */
#include "CCCD_GETPID.h"
#include "CCCDirectReads.h"
#include "CCCFamilies.h"

// Counter 1 gives PID5 and counter 6 gives PID0, most significant byte first; 7 or more finds no
// key, and OnPidByte falls back to an unnamed reply.
const std::map<U8, CCCD_GETPID::FrameType> CCCD_GETPID::mFrameTypeMap{
    { 1, PID5 }, { 2, PID4 }, { 3, PID3 }, { 4, PID2 }, { 5, PID1 }, { 6, PID0 },
};
const std::map<CCCD_GETPID::FrameType, I3C::TemplateList> CCCD_GETPID::cTextFrameType{
    { PID5, { "$val", "[$val]", "I3CxPID5", "I3CxPID5: [$val] + $tbit" } },
    { PID4, { "$val", "[$val]", "I3CxPID4", "I3CxPID4: [$val] + $tbit" } },
    { PID3, { "$val", "[$val]", "I3CxPID3", "I3CxPID3: [$val] + $tbit" } },
    { PID2, { "$val", "[$val]", "I3CxPID2", "I3CxPID2: [$val] + $tbit" } },
    { PID1, { "$val", "[$val]", "I3CxPID1", "I3CxPID1: [$val] + $tbit" } },
    { PID0, { "$val", "[$val]", "I3CxPID0", "I3CxPID0: [$val] + $tbit" } },
};
S32 CCCD_GETPID::mState = CCCD_GETPID::Idle;
U8 CCCD_GETPID::mPidBytesCounter = 0;

namespace
{
const U8 cPidBytes = 6;

const CCCSteps::IdleLines cIdleLines{
    "[%s] GETPID - Idle - Received START.",
    "[%s] GETPID - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
    "[%s] GETPID - Idle - Next event is a Full byte different to 0x7E.",
    "[%s] GETPID - Idle - Error. Start condition expected but it was not received.",
};
const CCCSteps::AfterFieldLines cAfterPidLines{
    "[%s] GETPID - DecodingPidData - Next event is a Start condition.",
    "[%s] GETPID - DecodingPidData - Next event is a Stop condition.",
};
}

void CCCD_GETPID::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] GETPID - Resetting Direct GETPID state." );
    mState = Idle;
    mPidBytesCounter = 0;
}

S32 CCCD_GETPID::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case Idle:
        return CCCSteps::DirectIdleStep( event, results, settings, cIdleLines, mState, S32( DecodingAddr ) );
    case DecodingAddr:
        // A bad address ends decoding with ProtocolError and leaves mState at DecodingAddr.
        if( !CCCDirectReads::TakeTargetAddress( event, results, "[%s] GETPID - DecodingAddr - Received FullByte." ) )
            return I3cCCCHandler::ProtocolError;
        mState = DecodingPidData;
        return I3cCCCHandler::MoreEvents;
    case DecodingPidData:
        return OnPidByte( event, results );
    default:
        return I3cCCCHandler::ProtocolError;
    }
}

// Six bytes per target. A byte past the sixth (the target did not end its data) shows as plain
// read data and is followed by the same look-ahead as the sixth.
S32 CCCD_GETPID::OnPidByte( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                            I3cAnalyzerResults* results )
{
    if( !CCCSteps::IsByte( event ) )
    {
        CCCSteps::Log( "[%s] GETPID - DecodingPidData - Error. Full byte expected but it was not received." );
        return I3cCCCHandler::ProtocolError;
    }
    CCCDirectReads::CountReply( mPidBytesCounter );
    CCCSteps::Log( "[%s] GETPID - DecodingPidData - Reading PIDs - Byte counter: %d", mPidBytesCounter );
    const auto field = mFrameTypeMap.find( mPidBytesCounter );
    CCCDirectReads::CommitReply( field == mFrameTypeMap.end() ? CCCDirectReads::UnnamedReply()
                                                              : &cTextFrameType.at( field->second ),
                                 event, results );
    // Bytes one to five cannot be the last, so no look-ahead is done for them.
    if( mPidBytesCounter < cPidBytes )
    {
        CCCSteps::DecodeExtraBit( true );
        return I3cCCCHandler::MoreEvents;
    }
    // Reached only from the sixth byte on. A START clears the counter and returns to Idle for the
    // next target, a STOP clears only the counter, and anything else keeps counting, so the next
    // byte counts 7 and is shown unnamed.
    switch( CCCDirectReads::PeekAfterLastReply( cAfterPidLines ) )
    {
    case CCCDirectReads::Next::Start:
        mState = Idle;
        mPidBytesCounter = 0;
        break;
    case CCCDirectReads::Next::Stop:
        mPidBytesCounter = 0;
        break;
    case CCCDirectReads::Next::Other:
        break;
    }
    return I3cCCCHandler::MoreEvents;
}
