#pragma once
// HDR-DDR protocol machine: places each line event in the message structure (command or CCC
// indicator, CCC command, selector, data words, CRC word, restart, exit, STOP), checks parity,
// CRC-5 and token, and commits one frame per event.
#include "../core/GenericHLSM.h"
#include "I3cDDRFrame.h"
#include "I3cDDRLowLevelStateMachine.h"
#include <array>

class I3cAnalyzerSettings;
class I3cAnalyzerResults;

class I3cDDRStateMachine : public GenericHLSM
{
  public:
    enum ProtocolState : S32
    {
        ExpectCommand = 0,
        AfterCccIndicator = 1,
        CccDataPhase = 2,
        DirectCccPhase = 3,
        DataPhase = 4,
        AfterCrc = 5,
        AfterExit = 6,
        AfterAbort = 7,
        ErrorState = 8
    };

    I3cDDRStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                        I3cAnalyzerResults* results );
    ~I3cDDRStateMachine() = default;

    I3C::I3CDataMode ProcessLowLevelCommunicationEvent() override;
    void ExitToNextMode( I3C::I3CDataMode nextMode ) override;

    // Feeds the 16 data bits of the frame's value into the CRC-5 register.
    void calculateCRC();
    bool checkIfCRCIsOK() const;
    bool checkIfCRCTokenIsOK() const;

    ProtocolState GetProtocolState() const { return ProtocolState( mProtocolState ); }

  private:
    typedef I3cDDRLowLevelStateMachine::DDRLowLevelCommunicationEvent Event;

    void ResetCrc();
    U8 CrcValue() const;
    void WordFrame( I3cDDR::DDRFrameType type, const Event& event, const I3C::TemplateList& templates );
    void CrcFrame( const Event& event );
    void PlainFrame( I3cDDR::DDRFrameType type, const Event& event, const I3C::TemplateList* templates );

    I3cDDRLowLevelStateMachine mLineDecoder;
    std::array<U16, 5> mCrcRegister; // cell k holds bit k of the CRC-5
    I3cDDRFrame mDdrFrame;
    I3cAnalyzerResults* mResults;
    S32 mProtocolState = ExpectCommand;
};
