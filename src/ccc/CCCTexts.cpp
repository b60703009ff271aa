/*
 * Builds one table of CCC code texts per I3C version at static initialization, then merges the
 * tables a version needs. Each row holds four templates: "$val", the name, and a short and a long
 * text that end in the code in brackets. Rows come from named commands, which get a broadcast or
 * direct prefix, and from runs of codes that share a fixed pattern. updateCCCTexts merges the
 * listed tables, oldest first, into mTextCCC as pointers to their rows, and GetText reads through
 * it.
 */
#include "CCCTexts.h"
#include "CCCVersionMerge.h"
#include <cstdio>
#include <initializer_list>

namespace
{
// How one kind of code is named: the name, then the short and long texts that the code in
// brackets ends. Commands carry their own name; group, reserved and vendor codes a fixed one.
struct Pattern
{
    const char* name;
    const char* shortText;
    const char* longText;
};

// A run of codes that share one pattern.
struct Run
{
    U8 first;
    U8 last;
    Pattern pattern;
};

// A named command; its texts follow the broadcast or direct form.
struct Command
{
    U8 code;
    const char* name;
};

std::string CodeInBrackets( U8 code )
{
    // The longest text, such as "[0xFF]", takes six characters plus the terminator, so eight bytes
    // always fit.
    char text[ 8 ];
    std::snprintf( text, sizeof text, "[0x%02X]", code );
    return text;
}

I3C::TemplateList Row( U8 code, const std::string& name, const std::string& shortText, const std::string& longText )
{
    const std::string codeText = CodeInBrackets( code );
    // For example, code 0x8D named GETPID in direct form gives {"$val", "GETPID", "D GETPID
    // [0x8D]", "Direct GETPID [0x8D]"}.
    return { "$val", name, shortText + codeText, longText + codeText };
}

void AddRuns( I3cCCCTexts::TextTable& table, std::initializer_list<Run> runs )
{
    // The counter is unsigned, not U8, so that a run ending at 0xFF stops: a U8 would wrap to 0,
    // and the test code <= 0xFF would never fail.
    for( const Run& run : runs )
        for( unsigned code = run.first; code <= run.last; ++code )
            table[ U8( code ) ] = Row( U8( code ), run.pattern.name, run.pattern.shortText, run.pattern.longText );
}

void AddCommands( I3cCCCTexts::TextTable& table, bool direct, std::initializer_list<Command> commands )
{
    const std::string shortWord = direct ? "D " : "B ";
    const std::string longWord = direct ? "Direct " : "Broadcast ";
    for( const Command& command : commands )
        table[ command.code ] =
            Row( command.code, command.name, shortWord + command.name + " ", longWord + command.name + " " );
}

const bool cDirect = true;
const bool cBroadcast = false;

// Group patterns share a short name such as "MIPI RES", and only their texts name the working
// group: for example, 0x2A in 1.0 reads "MIPI Sensor WG Reserved CCC [0x2A]".
const Pattern cReserved{ "MIPI RES", "MIPI RES", "MIPI Reserved CCC " };
const Pattern cSensorGroup{ "MIPI RES", "MIPI SENS WG RES", "MIPI Sensor WG Reserved CCC " };
const Pattern cOtherGroup{ "MIPI RES", "MIPI OTHER WG RES", "MIPI Other WG Reserved CCC " };
const Pattern cDebugGroupFirst{ "MIPI DEB", "MIPI DEB WG RES", "MIPI Debug WG Reserved CCC " };
const Pattern cDebugGroupSecond{ "MIPI DEB", "MIPI DEB RES", "MIPI Debug WG Reserved CCC " };
const Pattern cRioGroupFirst{ "MIPI RIO", "MIPI RIO WG RES", "MIPI RIO WG Reserved CCC " };
const Pattern cRioGroupSecond{ "MIPI RIO", "MIPI RIO RES", "MIPI RIO WG Reserved CCC " };
const Pattern cBroadcastVendor{ "VSPEC", "B VENDOR CCC ", "Broadcast VEN/STD Extension " };
const Pattern cDirectVendor{ "VSPEC", "D VENDOR CCC ", "Direct VEN/STD Extension " };
const Pattern cCameraGroup{ "MIPI RES", "MIPI CAM RES", "MIPI CAM WG Reserved CCC " };
const Pattern cI3cGroup{ "MIPI RES", "MIPI I3C RES", "MIPI I3C WG Reserved CCC " };

// The commands and runs together cover 0x00 to 0xFF without overlap, so this table has a row for
// each of the 256 codes, which both the fallback in GetText and every merge depend on.
I3cCCCTexts::TextTable BuildV1_0()
{
    I3cCCCTexts::TextTable table;
    AddCommands( table, cBroadcast,
                 { { 0x00, "ENEC" },    { 0x01, "DISEC" },   { 0x02, "ENTAS0" },  { 0x03, "ENTAS1" },
                   { 0x04, "ENTAS2" },  { 0x05, "ENTAS3" },  { 0x06, "RSTDAA" },  { 0x07, "ENTDAA" },
                   { 0x08, "DEFSLVS" }, { 0x09, "SETMWL" },  { 0x0A, "SETMRL" },  { 0x0B, "ENTTM" },
                   { 0x20, "ENTHDR0" }, { 0x21, "ENTHDR1" }, { 0x22, "ENTHDR2" }, { 0x23, "ENTHDR3" },
                   { 0x24, "ENTHDR4" }, { 0x25, "ENTHDR5" }, { 0x26, "ENTHDR6" }, { 0x27, "ENTHDR7" },
                   { 0x28, "SETXTIME" } } );
    AddCommands( table, cDirect,
                 { { 0x80, "ENEC" },      { 0x81, "DISEC" },     { 0x82, "ENTAS0" },   { 0x83, "ENTAS1" },
                   { 0x84, "ENTAS2" },    { 0x85, "ENTAS3" },    { 0x86, "RSTDAA" },   { 0x87, "SETDASA" },
                   { 0x88, "SETNEWDA" },  { 0x89, "SETMWL" },    { 0x8A, "SETMRL" },   { 0x8B, "GETMWL" },
                   { 0x8C, "GETMRL" },    { 0x8D, "GETPID" },    { 0x8E, "GETBCR" },   { 0x8F, "GETDCR" },
                   { 0x90, "GETSTATUS" }, { 0x91, "GETACCMST" }, { 0x93, "SETBRGTGT" }, { 0x94, "GETMXDS" },
                   { 0x95, "GETHDRCAP" }, { 0x98, "SETXTIME" },  { 0x99, "GETXTIME" } } );
    // The runs fill exactly the codes that the two command lists leave free, for example 0x92,
    // 0x96 to 0x97 and 0x9A to 0xBF between the direct commands.
    AddRuns( table, { { 0x0C, 0x1F, cReserved },
                      { 0x29, 0x48, cSensorGroup },
                      { 0x92, 0x92, cSensorGroup },
                      { 0x96, 0x97, cSensorGroup },
                      { 0x9A, 0xBF, cSensorGroup },
                      { 0xFF, 0xFF, cSensorGroup },
                      { 0x49, 0x57, cOtherGroup },
                      { 0xC0, 0xD6, cOtherGroup },
                      { 0x58, 0x5B, cDebugGroupFirst },
                      { 0xD7, 0xDA, cDebugGroupSecond },
                      { 0x5C, 0x60, cRioGroupFirst },
                      { 0xDB, 0xDF, cRioGroupSecond },
                      { 0x61, 0x7F, cBroadcastVendor },
                      { 0xE0, 0xFE, cDirectVendor } } );
    return table;
}

// Holds only the codes that 1.1 names or renames; because it is merged after 1.0, these rows take
// the place of the 1.0 rows for the same codes.
I3cCCCTexts::TextTable BuildV1_1()
{
    I3cCCCTexts::TextTable table;
    AddCommands( table, cBroadcast,
                 { { 0x0C, "SETBUSCON" },
                   { 0x12, "ENDXFER" },
                   { 0x29, "SETAASA" },
                   { 0x2A, "RSTACT" },
                   { 0x2B, "DEFGRPA" },
                   { 0x2C, "RSTGRPA" },
                   { 0x2D, "MLANE" } } );
    AddCommands( table, cDirect,
                 { { 0x92, "ENDXFER" },
                   { 0x95, "GETCAPS" },
                   { 0x96, "SETROUTE" },
                   { 0x97, "D2DXFER" },
                   { 0x9A, "RSTACT" },
                   { 0x9B, "SETGRPA" },
                   { 0x9C, "RSTGRPA" },
                   { 0x9D, "MLANE" } } );
    AddRuns( table, { { 0x49, 0x4C, cCameraGroup }, { 0xC0, 0xC3, cCameraGroup } } );
    // Written out in full because its long text does not follow the "Direct <name> " form that
    // AddCommands produces.
    table[ 0x86 ] = { "$val", "RSTDAA", "D RSTDAA [0x86]", "DEPRECATED: RSTDAA Direct [0x86]" };
    return table;
}

// Renames 0x08 and 0x91 and moves reserved ranges to the I3C group; it is merged last, so it
// overrides the older rows for these codes.
I3cCCCTexts::TextTable BuildV1_1_1()
{
    I3cCCCTexts::TextTable table;
    AddCommands( table, cBroadcast, { { 0x08, "DEFTGTS" } } );
    AddCommands( table, cDirect, { { 0x91, "GETACCCR" } } );
    AddRuns( table, { { 0x2E, 0x48, cI3cGroup }, { 0x9E, 0xBF, cI3cGroup }, { 0xFF, 0xFF, cI3cGroup } } );
    table[ 0x1F ] = { "$val", "MIPI RES", "MIPI RES HDR [0x1F]", "MIPI Reserved for HDR Modes CCC [0x1F]" };
    return table;
}
}

// Built once at static initialization and never changed afterwards, so pointers to their rows stay
// valid for the life of the program.
const I3cCCCTexts::TextTable I3cCCCTexts::mTextCCCV1_0 = BuildV1_0();
const I3cCCCTexts::TextTable I3cCCCTexts::mTextCCCV1_1 = BuildV1_1();
const I3cCCCTexts::TextTable I3cCCCTexts::mTextCCCV1_1_1 = BuildV1_1_1();

// V1_2 has no table of its own and merges the same three tables as 1.1.1.
const std::map<I3cAnalyzerSettings::I3cVersion, std::vector<const I3cCCCTexts::TextTable*>>
    I3cCCCTexts::mVersionsCCCTextMap = {
        { I3cAnalyzerSettings::V1_0, { &mTextCCCV1_0 } },
        { I3cAnalyzerSettings::V1_1, { &mTextCCCV1_0, &mTextCCCV1_1 } },
        { I3cAnalyzerSettings::V1_1_1, { &mTextCCCV1_0, &mTextCCCV1_1, &mTextCCCV1_1_1 } },
        { I3cAnalyzerSettings::V1_2, { &mTextCCCV1_0, &mTextCCCV1_1, &mTextCCCV1_1_1 } },
    };

I3cCCCTexts::MergedTable I3cCCCTexts::mTextCCC;

void I3cCCCTexts::updateCCCTexts( I3cAnalyzerSettings::I3cVersion version )
{
    // Every list starts with the 1.0 table, which names every code, so each merge repoints all 256
    // entries and nothing of an earlier version remains: merging 1.1.1 and then 1.0 makes 0x08
    // read DEFSLVS again.
    MergeForVersion( mVersionsCCCTextMap, version,
                     []( const TextTable& table ) { insertOrUpdateMapItems( mTextCCC, table ); } );
}

void I3cCCCTexts::insertOrUpdateMapItems( MergedTable& destination, const TextTable& source )
{
    // Stores the address of the source row rather than a copy; the sources are the static tables
    // above.
    for( const auto& row : source )
        destination[ row.first ] = &row.second;
}

const I3C::TemplateList* I3cCCCTexts::GetText( U8 code )
{
    // A code is missing here only when no merge has run yet.
    const auto merged = mTextCCC.find( code );
    if( merged != mTextCCC.end() )
        return merged->second;
    return &mTextCCCV1_0.at( code ); // the 1.0 table names every code
}
