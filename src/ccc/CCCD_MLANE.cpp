/*
 * Decodes direct MLANE: one defining byte, then for each target a START, its address and one data
 * byte. Each data byte goes with the defining byte to CCCB_MLANE::CodingTarget; when that yields a
 * multi-lane config, the target's HDR-BT coding is stored there under its address. mState,
 * mDefiningByte and mTargetAddress are static and carry across CheckEvent calls.
 */
#include "CCCD_MLANE.h"
#include "CCCB_MLANE.h"
#include "CCCFamilies.h"

const std::map<CCCD_MLANE::FrameType, I3C::TemplateList> CCCD_MLANE::cTextFrame{
    { DefiningByte, { "$val", "[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" } },
    { DataByte, { "$val", "[$val]", "DATA[$val]", "Data:[$val]" } },
};
// The command opens with the defining byte, not a START, so decoding starts there.
S32 CCCD_MLANE::mState = CCCD_MLANE::DecDefiningByte;
U8 CCCD_MLANE::mDefiningByte = 0;
U8 CCCD_MLANE::mTargetAddress = 0;

namespace
{
const CCCSteps::Field cDefiningByte{ I3cSDR::Data, &CCCD_MLANE::cTextFrame.at( CCCD_MLANE::DefiningByte ),
                                     I3cSDR::Parity };
const CCCSteps::Field cDataByte{ I3cSDR::Data, &CCCD_MLANE::cTextFrame.at( CCCD_MLANE::DataByte ), I3cSDR::Parity };

const CCCSteps::IdleLines cStartLines{
    "[%s] D MLANE - Received START.",
    "[%s] D MLANE - Start + I3C Broadcast Address -> Completed sequence.",
    "[%s] D MLANE - Next event is a Full byte different to 0x7E",
    "[%s] D MLANE - Error. Start condition expected but it was not received.",
};
const CCCSteps::AfterFieldLines cAfterDataLines{
    "[%s] D MLANE - DecData - Next event is a START condition.",
    "[%s] D MLANE - DecData - Next event is a STOP condition.",
};
}

void CCCD_MLANE::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] D MLANE - Resetting Direct MLANE state." );
    mState = DecDefiningByte;
}

S32 CCCD_MLANE::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                            I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The Start state is checked before the byte test because it expects a START, not a byte.
    if( mState == Start )
        return CCCSteps::DirectIdleStep( event, results, settings, cStartLines, mState, S32( DecTargetAddress ) );
    // Every other state needs a full byte; anything else ends decoding with mState unchanged.
    if( !CCCSteps::IsByte( event ) )
        return I3cCCCHandler::ProtocolError;

    switch( mState )
    {
    case DecDefiningByte:
        CCCSteps::Log( "[%s] D MLANE - DecDefiningByte." );
        // Kept for every target of this command, since each data byte is judged against it.
        mDefiningByte = event.mData;
        CCCSteps::CommitField( cDefiningByte, event, results );
        CCCSteps::DecodeExtraBit( false );
        mState = Start;
        return I3cCCCHandler::MoreEvents;
    case DecTargetAddress:
        // The byte the start step peeked at.
        CCCSteps::Log( "[%s] D MLANE - DecTargetAddress - Received FullByte" );
        // The shift drops the lowest bit of the address byte: 0xA4 gives address 0x52.
        mTargetAddress = event.mData >> 1;
        CCCSteps::CommitField( CCCSteps::cTargetAddress, event, results );
        CCCSteps::DecodeExtraBit( true );
        mState = DecData;
        return I3cCCCHandler::MoreEvents;
    default:
        CCCSteps::Log( "[%s] D MLANE - DecData." );
        CCCSteps::CommitField( cDataByte, event, results );
        // When CodingTarget returns nullptr, the byte is only shown. A later byte for the same
        // address overwrites the stored coding.
        if( I3C::MultiLaneConfig* config = CCCB_MLANE::CodingTarget( mDefiningByte, event.mData ) )
        {
            config->targetCoding[ mTargetAddress ] = static_cast<I3C::MlCoding>( event.mData );
            CCCSteps::Log( "[%s] D MLANE - HDR-BT coding for addr 0x%02X set to %d.", mTargetAddress,
                           S32( event.mData ) );
        }
        return CCCSteps::AfterLastField( mState, S32( Start ), cAfterDataLines );
    }
}
