/*
 * Declares the settings object that holds the channel choices and decoding options the analyzer
 * reads, through public channel fields and getters. Each value has a picker member that the
 * constructor registers. The enum values are the numbers stored in the number lists, so they must
 * stay as listed.
 */
#pragma once
#include <AnalyzerSettings.h>
#include <AnalyzerTypes.h>
#include <memory>

class I3cAnalyzerSettings : public AnalyzerSettings
{
  public:
    // The list numbers of the version picker; V1_1_1 is the default.
    enum I3cVersion : S32
    {
        V1_0 = 0,
        V1_1 = 1,
        V1_1_1 = 2,
        V1_2 = 3
    };
    // The list numbers of the ambiguous S+Addr/R choice; PresumeIbi is the default.
    enum AmbiguousByteHandler : S32
    {
        PresumeIbi = 0,
        PresumeI2cRead = 1,
        PresumeI3cRead = 2
    };

    I3cAnalyzerSettings();
    ~I3cAnalyzerSettings() override;

    bool SetSettingsFromInterfaces() override;
    void LoadSettings( const char* settings ) override;
    const char* SaveSettings() override;

    void UpdateInterfacesFromSettings();

    I3cVersion GetI3cVersion() const { return mI3cVersion; }
    AmbiguousByteHandler GetAmbiguousByteHandler() const { return mAmbiguousByteHandler; }
    // 0 shows 7 address bits, 1 the full byte with R/W in bit 0.
    S32 GetAddressDisplayFormat() const { return mAddressDisplayFormat; }
    // 0 is SDR with HDR detection, 1 HDR-DDR and 2 HDR-BT.
    S32 GetStartingMode() const { return mStartingMode; }
    // The list number (0 single, 1 dual, 2 quad), not an I3C::MlCoding value, where quad lane is
    // 3.
    S32 GetDefaultMlCoding() const { return mDefaultMlCoding; }

    Channel mSdaChannel;
    Channel mSclChannel;
    // UndefinedChannel marks an unassigned lane.
    Channel mSdaLaneChannels[ 3 ];

  protected:
    // Declares SDA, SCL and the assigned lanes to the host.
    void AnnounceChannels( bool used );

    I3cVersion mI3cVersion;
    AmbiguousByteHandler mAmbiguousByteHandler;
    S32 mAddressDisplayFormat;
    S32 mStartingMode;
    S32 mDefaultMlCoding;

    std::unique_ptr<AnalyzerSettingInterfaceChannel> mSclChannelInterface;
    std::unique_ptr<AnalyzerSettingInterfaceChannel> mSdaChannelInterface;
    std::unique_ptr<AnalyzerSettingInterfaceChannel> mSdaLaneChannelInterfaces[ 3 ];
    std::unique_ptr<AnalyzerSettingInterfaceNumberList> mI3cVersionInterface;
    std::unique_ptr<AnalyzerSettingInterfaceNumberList> mAmbiguousByteHandlerInterface;
    std::unique_ptr<AnalyzerSettingInterfaceNumberList> mAddressDisplayFormatInterface;
    std::unique_ptr<AnalyzerSettingInterfaceNumberList> mStartingModeInterface;
    std::unique_ptr<AnalyzerSettingInterfaceNumberList> mDefaultMlCodingInterface;
};
