/*
 * Decodes broadcast RSTACT: CheckEvent commits one defining-byte field. Only when
 * InitializeAnalyzer stored V1_2 does it then peek at the next event and require the target reset
 * pattern there. Under any other version the byte alone completes the command.
 */
#include "CCCB_RSTACT.h"
#include "CCCFieldSequences.h"

const I3C::TemplateList CCCB_RSTACT::cTextFrame{ "$val", "DB[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" };
// Holds the version from the last InitializeAnalyzer call. Until then it is V1_1_1, which skips
// the pattern check.
I3cAnalyzerSettings::I3cVersion CCCB_RSTACT::mI3cVersion = I3cAnalyzerSettings::V1_1_1;

namespace
{
// The defining byte is shown, not interpreted: any value, 0xFC and 0xFD included.
const CCCSteps::Field cDefiningByte{ I3cSDR::Data, &CCCB_RSTACT::cTextFrame, I3cSDR::Parity };
// No error lines, matching the false passed with them to FieldStep.
const CCCSteps::FieldLines cDefiningByteLines{ nullptr, nullptr, "[%s] B RSTACT - Defining Byte." };
}

void CCCB_RSTACT::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion version )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] B RSTACT - Resetting Broadcast RSTACT state." );
    mI3cVersion = version;
}

S32 CCCB_RSTACT::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* )
{
    if( !CCCSteps::FieldStep( event, results, cDefiningByte, cDefiningByteLines, false ) )
        return I3cCCCHandler::ProtocolError;
    if( mI3cVersion != I3cAnalyzerSettings::V1_2 || CCCFieldSequences::IsTargetReset( CCCSteps::PeekEvent() ) )
        return I3cCCCHandler::Complete;
    CCCSteps::Log( "[%s] B RSTACT - Error. Target Reset Pattern expected next." );
    return I3cCCCHandler::ProtocolError;
}
