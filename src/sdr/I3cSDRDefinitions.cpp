/*
 * Defines the SDR vocabulary the header declares: the name of each frame type, the bubble template
 * lists each kind of frame uses, the placeholder tokens those templates hold, the words put in
 * their place, and the FrameV2 keys. FrameTypeName turns a stored type byte into its name through
 * a pointer table built from the map on first use.
 */
#include "I3cSDRDefinitions.h"
#include <array>

namespace I3cSDR
{
const std::map<FrameType, std::string> cTextFrameType = {
    { Start, "START" },
    { RepeatedStart, "R-START" },
    { Stop, "STOP" },
    { Data, "DATA" },
    { Address, "ADDRESS" },
    { CccCommand, "CCC CMD" },
    { CccAddress, "CCC ADDR" },
    { CccData, "CCC DATA" },
    { HotJoin, "HOT-JOIN" },
    { BroadcastAddress, "I3C BC ADDR" },
    { IbiAddress, "IBI ADDR" },
    { IbiMandatoryByte, "IBI MDB" },
    { IbiData, "IBI DATA" },
    { Abort, "ABORT" },
    { HdrExit, "HDR EXIT" },
    { HdrRestart, "HDR R-START" },
    { TargetReset, "TARGET RESET" },
};

const std::string& FrameTypeName( U8 type )
{
    // The name is returned by reference, so an unnamed type needs an empty string that outlives
    // the call.
    static const std::string cNone;
    // Names are asked for once per committed frame: index the map's rows once.
    static const auto cByType = [] {
        // Value-initialised to null: a type with no row in the map stays null and gets the empty
        // name.
        std::array<const std::string*, cLastFrameType + 1> rows{};
        for( const auto& row : cTextFrameType )
            rows[ row.first ] = &row.second;
        return rows;
    }();
    // For example, type 13 gives "ABORT", while type 17 or above gives the empty string.
    return type <= cLastFrameType && cByType[ type ] != nullptr ? *cByType[ type ] : cNone;
}

// Each list's last entry also fills the Info field and the export column, because the frame output
// takes index count - 1.
const I3C::TemplateList cTextStandardAddress = { "$addr", "A[$addr]", "TRG ADDR [$addr] + $tbit",
                                                 "Target Address [$addr] $srw + $tbit" };
const I3C::TemplateList cTextBCAddress = { "$addr", "I3C[$addr]", "I3C BC [$addr] + $tbit",
                                           "I3C Broadcast [$addr] $srw + $tbit" };
const I3C::TemplateList cTextHJAddress = { "$addr", "HJ[$addr]", "I3C HJ [$addr]", "I3C Hot-Join [$addr] $srw + $tbit" };
const I3C::TemplateList cTextIBIAddress = { "$addr", "I[$addr]", "IBI [$addr]",
                                            "In-Band Interrupt address [$addr] + $tbit" };
const I3C::TemplateList cTextIBIMDB = { "$val", "[$val]", "MDB [$val]", "Mandatory Data Byte [$val] + $tbit" };
// The three data lists read alike but are distinct objects: a frame's list tells its transfer.
const I3C::TemplateList cTextIBIData = { "$val", "[$val]", "D[$val]-$tbit", "DATA [$val] - T-bit: $tbit" };
const I3C::TemplateList cTextI3CReadData = { "$val", "[$val]", "D[$val]-$tbit", "DATA [$val] - T-bit: $tbit" };
const I3C::TemplateList cTextI3CWriteData = { "$val", "[$val]", "D[$val]-$tbit", "DATA [$val] - T-bit: $tbit" };
const I3C::TemplateList cTextI2CData = { "$val", "[$val]", "D[$val]-$tbit", "DATA [$val] - $tbit" };
const I3C::TemplateList cTextUnknownByte = { "$val", "[$val]", "Unk. B. [$val]", "Unknown Byte - [$val] + $tbit" };
// This list has three entries, so index 2, "Target Reset Pattern", is what the Info field and
// export get.
const I3C::TemplateList cTextTargetReset = { "T.R.", "Target Reset", "Target Reset Pattern" };

// Which value replaces each token is set by the token's position in the frame output's placeholder
// table, not by anything here.
const std::string cTextValue = "$val";
const std::string cTextAddr = "$addr";
const std::string cTextBits = "$bits";
const std::string cTextTbit = "$tbit";
const std::string cTextRW = "$srw";
const std::string cTextParity = "$par";

// The frame output maps a parity T-bit of 0 to ODD and 1 to EVEN, and an end-of-data bit of 0 to
// EOD and 1 to nEOD.
const std::string cTextEVEN = "EVEN";
const std::string cTextODD = "ODD";
const std::string cTextEOD = "EOD";
const std::string cTextNEOD = "nEOD";
const std::string cTextNoExtraBit = "NoExtraBit";
const std::string cTextUndersampling = "UNDERSAMPLED";

const std::string cTextColTBit = "T-Bit";
const std::string cTextColParity = "Parity";
const std::string cTextColData = "Data";
const std::string cTextColAddress = "Address";
const std::string cTextColFreq = "Clock Freq. (MHz)";
const std::string cTextColWR = "W/R";
const std::string cTextColUndersampling = "Undersampling";
const std::string cTextColInfo = "Info";
}
