#include "CCCD_GETSTATUS.h"
#include "CCCDirectReads.h"
#include "CCCFamilies.h"
#include <string>

namespace
{
// Row n names status byte n - 1.
std::map<U8, I3C::TemplateList> StatusRows( U8 rows )
{
    std::map<U8, I3C::TemplateList> table;
    for( U8 n = 1; n <= rows; ++n )
    {
        const std::string name = "Byte " + std::to_string( n - 1 ) + " [$val] + $tbit";
        table[ n ] = { "$val", "[$val]", name, "Status " + name };
    }
    return table;
}
}

const std::map<U8, CCCD_GETSTATUS::DefiningByte> CCCD_GETSTATUS::mDefiningByteMap{
    { 0x00, TGTSTAT },
    { 0x91, PRECR },
};
const std::map<CCCD_GETSTATUS::DefiningByte, U8> CCCD_GETSTATUS::mStatusBytesMap{
    { TGTSTAT, 2 },
    { PRECR, 2 },
};
const std::map<CCCD_GETSTATUS::DefiningByte, I3C::TemplateList> CCCD_GETSTATUS::mDefiningByteTextMap{
    { TGTSTAT, { "$val", "[$val]", "TGTSTAT[$val]", "TGTSTAT [$val]" } },
    { PRECR, { "$val", "[$val]", "PRECR[$val]", "PRECR [$val]" } },
};
const std::map<U8, I3C::TemplateList> CCCD_GETSTATUS::mStatusBytesTextMap = StatusRows( 8 );

S32 CCCD_GETSTATUS::mState = CCCD_GETSTATUS::Idle;
U8 CCCD_GETSTATUS::mStatusBytesCounter = 0;
U8 CCCD_GETSTATUS::mTotalStatusBytes = 2;
I3cAnalyzerSettings::I3cVersion CCCD_GETSTATUS::mI3cVersion = I3cAnalyzerSettings::V1_1_1;

namespace
{
const U8 cDefaultStatusBytes = 2;

// Anything but a START in Idle is taken as a defining byte or fails without a line of its own.
const CCCSteps::IdleLines cIdleLines{
    "[%s] GETSTATUS - Idle - Received START.",
    "[%s] GETSTATUS - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
    "[%s] GETSTATUS - Idle - Next event is a Full byte different to 0x7E.",
    nullptr,
};
// Nothing is peeked after the repeated START that follows a defining byte, so the address step
// meets the broadcast address and any other event too.
const CCCSteps::FieldLines cAddressLines{
    "[%s] GETSTATUS - ReadAddress - Error.",
    "[%s] GETSTATUS - ReadAddress - Error. Current target address expected but received 0x7E.",
    "[%s] GETSTATUS - ReadAddress - Received FullByte.",
};
const CCCSteps::AfterFieldLines cAfterStatusLines{
    "[%s] GETSTATUS - Read status bytes - Next event is a Start condition.",
    "[%s] GETSTATUS - Read status bytes - Next event is a Stop condition.",
};
}

// Ninth-bit decoding stays on after the defining byte, so a stray byte there is read whole.
const CCCDirectReads::DefiningByte CCCD_GETSTATUS::cDefiningByte{
    "[%s] GETSTATUS - Idle - Received defining byte - 0x%x",
    "[%s] GETSTATUS - Idle - Defining byte not implemented.",
    &AcceptDefiningByte,
    false,
};

const I3C::TemplateList* CCCD_GETSTATUS::AcceptDefiningByte( U8 value )
{
    DefiningByte kind = TGTSTAT;
    if( !CCCDirectReads::FindDefiningByte( mDefiningByteMap, value, kind ) )
        return nullptr;
    mTotalStatusBytes = mStatusBytesMap.at( kind );
    return &mDefiningByteTextMap.at( kind );
}

void CCCD_GETSTATUS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                         I3cAnalyzerSettings::I3cVersion version )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] GETSTATUS - Resetting Direct GETSTATUS state." );
    mState = Idle;
    mStatusBytesCounter = 0;
    mTotalStatusBytes = cDefaultStatusBytes;
    mI3cVersion = version;
}

S32 CCCD_GETSTATUS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                                I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case Idle:
        return OnIdle( event, results, settings );
    case Start:
        return OnStart( event, results, settings );
    case ReadAddress:
        if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, cAddressLines ) )
            return I3cCCCHandler::ProtocolError;
        CCCSteps::DecodeExtraBit( true );
        mState = ReadStatusBytes;
        return I3cCCCHandler::MoreEvents;
    case ReadStatusBytes:
        return OnStatusByte( event, results );
    default:
        return I3cCCCHandler::ProtocolError;
    }
}

// A repeated START begins a target's turn; a byte right after the code is a defining byte.
S32 CCCD_GETSTATUS::OnIdle( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    if( CCCSteps::IsStart( event ) )
    {
        mStatusBytesCounter = 0;
        return CCCSteps::DirectIdleStep( event, results, settings, cIdleLines, mState, S32( ReadAddress ) );
    }
    const S32 answer = CCCDirectReads::TakeDefiningByte( cDefiningByte, event, results, mI3cVersion );
    if( answer == I3cCCCHandler::MoreEvents )
        mState = Start;
    return answer;
}

// The repeated START after a defining byte; nothing is peeked behind it.
S32 CCCD_GETSTATUS::OnStart( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    if( !CCCSteps::IsStart( event ) )
    {
        CCCSteps::Log( "[%s] GETSTATUS - Start - START condiction expected but not received." );
        return I3cCCCHandler::ProtocolError;
    }
    CCCSteps::Log( "[%s] GETSTATUS - Start - Received START." );
    CCCSteps::TakeRepeatedStart( event, results, settings );
    CCCSteps::DecodeExtraBit( true );
    mState = ReadAddress;
    mStatusBytesCounter = 0;
    return I3cCCCHandler::MoreEvents;
}

// The look-ahead comes only after the expected number of bytes; a target that sends more
// keeps being read, its bytes labelled by their position.
S32 CCCD_GETSTATUS::OnStatusByte( const Event& event, I3cAnalyzerResults* results )
{
    if( !CCCSteps::IsByte( event ) )
    {
        CCCSteps::Log( "[%s] GETSTATUS - Read status bytes - Error. Full byte expected but it was not received." );
        return I3cCCCHandler::ProtocolError;
    }
    CCCDirectReads::CountReply( mStatusBytesCounter );
    CCCSteps::Log( "[%s] GETSTATUS - Read status bytes - Byte counter:  %d", mStatusBytesCounter );
    CCCDirectReads::CommitReply( CCCDirectReads::Row( mStatusBytesTextMap, mStatusBytesCounter ), event, results );
    if( mStatusBytesCounter != mTotalStatusBytes )
        CCCSteps::DecodeExtraBit( true );
    else if( CCCDirectReads::PeekAfterLastReply( cAfterStatusLines ) == CCCDirectReads::Next::Start )
        mState = Idle;
    return I3cCCCHandler::MoreEvents;
}
