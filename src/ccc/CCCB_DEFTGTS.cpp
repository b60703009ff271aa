/*
 * Decodes a broadcast DEFTGTS. CheckEvent takes the count byte as the header, then passes every
 * later event to OnDescriptionField. That method walks the four fields of one description, first
 * the active controller's, then one per target, until the tally of targets reaches the count.
 * mPacket picks the description and mState the field; together they index cDescriptions. The state
 * is static: InitializeAnalyzer resets the packet and tally, and taking the header sets mState and
 * mCount before they are read.
 */
#include "CCCB_DEFTGTS.h"
#include "CCCFamilies.h"

const std::map<CCCB_DEFTGTS::FrameType, I3C::TemplateList> CCCB_DEFTGTS::cTextFrame{
    { Count, { "$val", "[$val]", "COUNT [$val]", "Count: number of targets or groups [$val]" } },
    { ControllerDynamicAddress,
      { "$addr", "[$addr]", "DYN ADR[$addr]", "Dynamic Address of Active Controller[$addr]" } },
    { ControllerDcr, { "$val", "[$val]", "CNT DCR[$val]", "DCR type of Active Controller [$val]" } },
    { ControllerBcr, { "$val", "[$val]", "CNT BCR[$val]", "BCR type of Active Controller [$val]" } },
    { ControllerStaticAddress, { "$addr", "[$addr]", "STC ADR[$addr]", "Static Address [$addr]" } },
    { TargetDynamicAddress, { "$addr", "[$addr]", "TGT ADR[$addr]", "Target or Group Address [$addr]" } },
    { TargetDcr, { "$val", "[$val]", "TGT DCR[$val]", "DCR type Target or Group [$val]" } },
    { TargetBcr, { "$val", "[$val]", "TGT BCR[$val]", "BCR type Target or Group [$val]" } },
    { TargetStaticAddress, { "$addr", "[$addr]", "STC ADR[$addr]", "Static Address [$addr]" } },
};
S32 CCCB_DEFTGTS::mPacket = CCCB_DEFTGTS::Header;
S32 CCCB_DEFTGTS::mState = CCCB_DEFTGTS::DecDynAddress;
U8 CCCB_DEFTGTS::mCount = 0;
U8 CCCB_DEFTGTS::mCountCurrent = 0;

namespace
{
// Short name for the class in the tables below.
typedef CCCB_DEFTGTS C;

// The controller writes every byte.
CCCSteps::Field Written( I3cSDR::FrameType type, C::FrameType field )
{
    // Every field is paired with a parity check of its byte.
    return { type, &C::cTextFrame.at( field ), I3cSDR::Parity };
}

// The header field: the number of target descriptions that follow the controller's.
const CCCSteps::Field cCount = Written( I3cSDR::Data, C::Count );
// The second line is null because the count byte is checked with broadcast refusal off, so no
// "0x7E received" message can be logged.
const CCCSteps::FieldLines cCountLines{ "[%s] B DEFTGTS - Header - Error", nullptr,
                                        "[%s] B DEFTGTS - Header - Received FullByte" };

// One field of a description. Its byte must not be 0x7E shifted left, except the active
// controller's static address byte, which must be. A target's static address byte is its own
// static address shifted left, or 0x00 when it has none, as controllers send it.
struct DescriptionField
{
    CCCSteps::Field field;
    CCCSteps::FieldLines lines;
    const char* notBroadcast; // the controller's static address is not 0x7E: null for the other fields
};

// Per packet (controller, targets) and state; the log spells the controller's packet
// "ActiveCotrollerDescription" but in two of its lines.
const DescriptionField cDescriptions[ 2 ][ 4 ] = {
    {
        { Written( I3cSDR::Address, C::ControllerDynamicAddress ),
          { "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Error",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Error. Current controller address "
            "expected but received 0x7E.",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Data, C::ControllerDcr ),
          { "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDCR - Error.",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDCR - Error. Current controller DCR expected but "
            "received 0x7E.",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecDCR - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Data, C::ControllerBcr ),
          { "[%s] B DEFTGTS - ActiveCotrollerDescription - DecBCR - Error.",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecBCR - Error. Current controller BCR expected but "
            "received 0x7E.",
            "[%s] B DEFTGTS - ActiveCotrollerDescription - DecBCR - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Address, C::ControllerStaticAddress ),
          { "[%s] B DEFTGTS - ActiveCotrollerDescription - DecStatAddress - Error", nullptr,
            "[%s] B DEFTGTS - ActiveControllerDescription - DecStatAddress - Received FullByte" },
          "[%s] B DEFTGTS - ActiveControllerDescription - DecStatAddress - Error. 0x7E expected but not "
          "received." },
    },
    {
        { Written( I3cSDR::Address, C::TargetDynamicAddress ),
          { "[%s] B DEFTGTS - TargetsDescription - DecDynAddress - Error",
            "[%s] B DEFTGTS - TargetsDescription - DecDynAddress - Error. Current controller address expected "
            "but received 0x7E.",
            "[%s] B DEFTGTS - TargetsDescription - DecDynAddress - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Data, C::TargetDcr ),
          { "[%s] B DEFTGTS - TargetsDescription - DecDCR - Error.",
            "[%s] B DEFTGTS - TargetsDescription - DecDCR - Error. Current controller DCR expected but received "
            "0x7E.",
            "[%s] B DEFTGTS - TargetsDescription - DecDCR - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Data, C::TargetBcr ),
          { "[%s] B DEFTGTS - TargetsDescription - DecBCR - Error.",
            "[%s] B DEFTGTS - TargetsDescription - DecBCR - Error. Current controller BCR expected but received "
            "0x7E.",
            "[%s] B DEFTGTS - TargetsDescription - DecBCR - Received FullByte" },
          nullptr },
        { Written( I3cSDR::Address, C::TargetStaticAddress ),
          { "[%s] B DEFTGTS - TargetsDescription - DecStatAddress - Error",
            "[%s] B DEFTGTS - TargetsDescription - DecStatAddress - Error. Target static address expected but "
            "received 0x7E.",
            "[%s] B DEFTGTS - TargetsDescription - DecStatAddress - Received FullByte" },
          nullptr },
    },
};
}

void CCCB_DEFTGTS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] B DEFTGTS - Resetting Broadcast DEFTGTS state." );
    // mState and mCount are left alone here; the header step sets both before any description
    // field is read.
    mPacket = Header;
    mCountCurrent = 0;
}

// Every byte is taken as it comes and nothing is peeked: a STOP is the SDR machine's, and any
// other event than a byte breaks the command.
S32 CCCB_DEFTGTS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                              I3cAnalyzerResults* results, I3cAnalyzerSettings* )
{
    // Once the header is taken, every further event belongs to a description.
    if( mPacket != Header )
        return OnDescriptionField( event, results );
    // The count byte is not refused when it equals 0x7E.
    if( !CCCSteps::FieldStep( event, results, cCount, cCountLines, false ) )
        return I3cCCCHandler::ProtocolError;
    CCCSteps::DecodeExtraBit( true );
    // Read only after the byte passed its checks.
    mCount = event.mData;
    mPacket = ActiveControllerDescription;
    mState = DecDynAddress;
    return I3cCCCHandler::MoreEvents;
}

S32 CCCB_DEFTGTS::OnDescriptionField( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                                      I3cAnalyzerResults* results )
{
    // Keeps both indexes into cDescriptions in range.
    if( mPacket < ActiveControllerDescription || mPacket > TargetsDescription || mState < DecDynAddress ||
        mState > DecStatAddress )
        return I3cCCCHandler::ProtocolError;
    // The controller's description is row 0 and the targets' is row 1. For example, mPacket
    // TargetsDescription (2) with mState DecBCR (2) picks cDescriptions[1][2].
    const DescriptionField& step = cDescriptions[ mPacket - ActiveControllerDescription ][ mState ];
    // Only the controller's static address entry carries this line, so only that field demands the
    // broadcast byte.
    const bool mustBeBroadcast = step.notBroadcast != nullptr;
    // A non-byte event skips this test and goes on to FieldStep.
    if( mustBeBroadcast && CCCSteps::IsByte( event ) && !CCCSteps::IsBroadcastAddress( event.mData ) )
    {
        CCCSteps::Log( step.notBroadcast );
        return I3cCCCHandler::ProtocolError;
    }
    // The same flag flips the refusal: every field but the controller's static address refuses
    // 0x7E.
    if( !CCCSteps::FieldStep( event, results, step.field, step.lines, !mustBeBroadcast ) )
        return I3cCCCHandler::ProtocolError;
    CCCSteps::DecodeExtraBit( true );

    // Moves from the dynamic address through DCR and BCR to the static address.
    if( mState != DecStatAddress )
    {
        // A target is counted when its first field arrives, so the tally reaches the count only
        // once that target's last field is done.
        if( mState == DecDynAddress && mPacket == TargetsDescription )
            ++mCountCurrent;
        ++mState;
        return I3cCCCHandler::MoreEvents;
    }
    // A description is complete. The count is reached only in a target's description; the
    // list always holds at least one.
    if( mPacket == TargetsDescription && mCountCurrent >= mCount )
        return I3cCCCHandler::Complete;
    // Reached after the controller's description, or after a target's while the tally is short.
    // For example, with a count of 2, the controller is followed by target 1 (tally 1, continue)
    // and target 2 (tally 2, Complete).
    mPacket = TargetsDescription;
    mState = DecDynAddress;
    return I3cCCCHandler::MoreEvents;
}
