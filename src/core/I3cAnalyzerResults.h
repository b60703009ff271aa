/*
 * Declares the results class that overrides the base class's hooks for bubble text, export files
 * and frame, packet and transaction tabular text, keeping the analyzer and settings it was built
 * with so those hooks can read them.
 */
#pragma once
#include <AnalyzerResults.h>

class I3cAnalyzer;
class I3cAnalyzerSettings;

class I3cAnalyzerResults : public AnalyzerResults
{
  public:
    I3cAnalyzerResults( I3cAnalyzer* analyzer, I3cAnalyzerSettings* settings );
    ~I3cAnalyzerResults() override;

    void GenerateBubbleText( U64 frame_index, Channel& channel, DisplayBase display_base ) override;
    void GenerateExportFile( const char* file, DisplayBase display_base, U32 export_type_user_id ) override;
    void GenerateFrameTabularText( U64 frame_index, DisplayBase display_base ) override;
    void GeneratePacketTabularText( U64 packet_id, DisplayBase display_base ) override;
    void GenerateTransactionTabularText( U64 transaction_id, DisplayBase display_base ) override;

  protected:
    I3cAnalyzer* mAnalyzer;
    I3cAnalyzerSettings* mSettings;
};
