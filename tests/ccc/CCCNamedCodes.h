/*
 * Test data giving, for a CCC code under one I3C version, the command name and the short and long
 * texts its frames show. Each row is a plain aggregate that other tests read. A code has a row for
 * every version that changes its name or text. A last group holds the codes at the ends of
 * reserved, vendor and named runs, where lookup by pattern goes wrong first.
 */
#pragma once
// Codes and the names each I3C version gives them: one row per text pattern and per version
// that renames a code.
#include "core/I3cAnalyzerSettings.h"

namespace ccctest
{
// Short aliases for the four version values the rows use.
typedef I3cAnalyzerSettings::I3cVersion Version;
const Version V1_0 = I3cAnalyzerSettings::V1_0;
const Version V1_1 = I3cAnalyzerSettings::V1_1;
const Version V1_1_1 = I3cAnalyzerSettings::V1_1_1;
const Version V1_2 = I3cAnalyzerSettings::V1_2;

struct NamedCode
{
    // The version whose texts the row gives. A code with no row for a later version is left to the
    // tests that read the table.
    Version version;
    U8 code;
    // The short command name. Whole runs share group names such as "MIPI RES", "MIPI DEB", "MIPI
    // RIO" and "VSPEC".
    const char* name;
    // Broadcast and direct codes read "B " or "D " plus the name, a space and the code, as in "B
    // ENEC [0x00]". Reserved codes have no space before the bracket, as in "MIPI RES[0x0C]".
    const char* shortText;
    // Spells out Broadcast, Direct or the working group. RSTDAA at 0x86 reads "DEPRECATED: RSTDAA
    // Direct [0x86]" from 1.1 on, while its short text does not change.
    const char* longText;
};

// As an inline variable the array has a single definition, however many test files include the
// header. Rows follow no order of code or version; for example, the 1.0 row for 0x97 sits among
// 1.1 rows. Readers must search the array rather than index it. 0x08 shows a rename: DEFSLVS
// through 1.1, DEFTGTS from 1.1.1.
inline const NamedCode cNamedCodes[] = {
    { V1_0, 0x00, "ENEC", "B ENEC [0x00]", "Broadcast ENEC [0x00]" },
    { V1_0, 0x80, "ENEC", "D ENEC [0x80]", "Direct ENEC [0x80]" },
    { V1_0, 0x0C, "MIPI RES", "MIPI RES[0x0C]", "MIPI Reserved CCC [0x0C]" },
    { V1_0, 0x29, "MIPI RES", "MIPI SENS WG RES[0x29]", "MIPI Sensor WG Reserved CCC [0x29]" },
    { V1_0, 0x49, "MIPI RES", "MIPI OTHER WG RES[0x49]", "MIPI Other WG Reserved CCC [0x49]" },
    { V1_0, 0x58, "MIPI DEB", "MIPI DEB WG RES[0x58]", "MIPI Debug WG Reserved CCC [0x58]" },
    { V1_0, 0xD7, "MIPI DEB", "MIPI DEB RES[0xD7]", "MIPI Debug WG Reserved CCC [0xD7]" },
    { V1_0, 0x5C, "MIPI RIO", "MIPI RIO WG RES[0x5C]", "MIPI RIO WG Reserved CCC [0x5C]" },
    { V1_0, 0xDB, "MIPI RIO", "MIPI RIO RES[0xDB]", "MIPI RIO WG Reserved CCC [0xDB]" },
    { V1_0, 0x61, "VSPEC", "B VENDOR CCC [0x61]", "Broadcast VEN/STD Extension [0x61]" },
    { V1_0, 0x7E, "VSPEC", "B VENDOR CCC [0x7E]", "Broadcast VEN/STD Extension [0x7E]" },
    { V1_0, 0xE0, "VSPEC", "D VENDOR CCC [0xE0]", "Direct VEN/STD Extension [0xE0]" },
    { V1_0, 0xFE, "VSPEC", "D VENDOR CCC [0xFE]", "Direct VEN/STD Extension [0xFE]" },
    { V1_0, 0xFF, "MIPI RES", "MIPI SENS WG RES[0xFF]", "MIPI Sensor WG Reserved CCC [0xFF]" },
    { V1_0, 0x91, "GETACCMST", "D GETACCMST [0x91]", "Direct GETACCMST [0x91]" },
    { V1_0, 0x08, "DEFSLVS", "B DEFSLVS [0x08]", "Broadcast DEFSLVS [0x08]" },
    { V1_0, 0x20, "ENTHDR0", "B ENTHDR0 [0x20]", "Broadcast ENTHDR0 [0x20]" },
    { V1_0, 0x2D, "MIPI RES", "MIPI SENS WG RES[0x2D]", "MIPI Sensor WG Reserved CCC [0x2D]" },
    { V1_0, 0x1F, "MIPI RES", "MIPI RES[0x1F]", "MIPI Reserved CCC [0x1F]" },
    { V1_0, 0x86, "RSTDAA", "D RSTDAA [0x86]", "Direct RSTDAA [0x86]" },
    { V1_0, 0x95, "GETHDRCAP", "D GETHDRCAP [0x95]", "Direct GETHDRCAP [0x95]" },
    { V1_1, 0x2D, "MLANE", "B MLANE [0x2D]", "Broadcast MLANE [0x2D]" },
    { V1_1, 0x08, "DEFSLVS", "B DEFSLVS [0x08]", "Broadcast DEFSLVS [0x08]" },
    { V1_1, 0x86, "RSTDAA", "D RSTDAA [0x86]", "DEPRECATED: RSTDAA Direct [0x86]" },
    { V1_0, 0x97, "MIPI RES", "MIPI SENS WG RES[0x97]", "MIPI Sensor WG Reserved CCC [0x97]" },
    { V1_1, 0x97, "D2DXFER", "D D2DXFER [0x97]", "Direct D2DXFER [0x97]" },
    { V1_1, 0x95, "GETCAPS", "D GETCAPS [0x95]", "Direct GETCAPS [0x95]" },
    { V1_1, 0x4A, "MIPI RES", "MIPI CAM RES[0x4A]", "MIPI CAM WG Reserved CCC [0x4A]" },
    { V1_1, 0x30, "MIPI RES", "MIPI SENS WG RES[0x30]", "MIPI Sensor WG Reserved CCC [0x30]" },
    { V1_1, 0x91, "GETACCMST", "D GETACCMST [0x91]", "Direct GETACCMST [0x91]" },
    { V1_1_1, 0x08, "DEFTGTS", "B DEFTGTS [0x08]", "Broadcast DEFTGTS [0x08]" },
    { V1_1_1, 0x91, "GETACCCR", "D GETACCCR [0x91]", "Direct GETACCCR [0x91]" },
    { V1_1_1, 0x1F, "MIPI RES", "MIPI RES HDR [0x1F]", "MIPI Reserved for HDR Modes CCC [0x1F]" },
    { V1_1_1, 0xFF, "MIPI RES", "MIPI I3C RES[0xFF]", "MIPI I3C WG Reserved CCC [0xFF]" },
    { V1_1_1, 0x86, "RSTDAA", "D RSTDAA [0x86]", "DEPRECATED: RSTDAA Direct [0x86]" },
    { V1_2, 0x4A, "MIPI RES", "MIPI CAM RES[0x4A]", "MIPI CAM WG Reserved CCC [0x4A]" },
    { V1_2, 0x30, "MIPI RES", "MIPI I3C RES[0x30]", "MIPI I3C WG Reserved CCC [0x30]" },
    { V1_2, 0xBF, "MIPI RES", "MIPI I3C RES[0xBF]", "MIPI I3C WG Reserved CCC [0xBF]" },
    { V1_2, 0x08, "DEFTGTS", "B DEFTGTS [0x08]", "Broadcast DEFTGTS [0x08]" },
    // The ends of the runs, where a pattern table slips first.
    { V1_0, 0x12, "MIPI RES", "MIPI RES[0x12]", "MIPI Reserved CCC [0x12]" },
    { V1_1, 0x12, "ENDXFER", "B ENDXFER [0x12]", "Broadcast ENDXFER [0x12]" },
    { V1_0, 0x28, "SETXTIME", "B SETXTIME [0x28]", "Broadcast SETXTIME [0x28]" },
    { V1_1, 0x2E, "MIPI RES", "MIPI SENS WG RES[0x2E]", "MIPI Sensor WG Reserved CCC [0x2E]" },
    { V1_1_1, 0x2E, "MIPI RES", "MIPI I3C RES[0x2E]", "MIPI I3C WG Reserved CCC [0x2E]" },
    { V1_1_1, 0x48, "MIPI RES", "MIPI I3C RES[0x48]", "MIPI I3C WG Reserved CCC [0x48]" },
    { V1_1, 0x4C, "MIPI RES", "MIPI CAM RES[0x4C]", "MIPI CAM WG Reserved CCC [0x4C]" },
    { V1_1, 0x4D, "MIPI RES", "MIPI OTHER WG RES[0x4D]", "MIPI Other WG Reserved CCC [0x4D]" },
    { V1_0, 0x57, "MIPI RES", "MIPI OTHER WG RES[0x57]", "MIPI Other WG Reserved CCC [0x57]" },
    { V1_0, 0x5B, "MIPI DEB", "MIPI DEB WG RES[0x5B]", "MIPI Debug WG Reserved CCC [0x5B]" },
    { V1_0, 0x60, "MIPI RIO", "MIPI RIO WG RES[0x60]", "MIPI RIO WG Reserved CCC [0x60]" },
    { V1_0, 0x7F, "VSPEC", "B VENDOR CCC [0x7F]", "Broadcast VEN/STD Extension [0x7F]" },
    { V1_0, 0x92, "MIPI RES", "MIPI SENS WG RES[0x92]", "MIPI Sensor WG Reserved CCC [0x92]" },
    { V1_1, 0x92, "ENDXFER", "D ENDXFER [0x92]", "Direct ENDXFER [0x92]" },
    { V1_0, 0x99, "GETXTIME", "D GETXTIME [0x99]", "Direct GETXTIME [0x99]" },
    { V1_1, 0x9D, "MLANE", "D MLANE [0x9D]", "Direct MLANE [0x9D]" },
    { V1_1, 0x9E, "MIPI RES", "MIPI SENS WG RES[0x9E]", "MIPI Sensor WG Reserved CCC [0x9E]" },
    { V1_1_1, 0x9E, "MIPI RES", "MIPI I3C RES[0x9E]", "MIPI I3C WG Reserved CCC [0x9E]" },
    { V1_1, 0xC3, "MIPI RES", "MIPI CAM RES[0xC3]", "MIPI CAM WG Reserved CCC [0xC3]" },
    { V1_1, 0xC4, "MIPI RES", "MIPI OTHER WG RES[0xC4]", "MIPI Other WG Reserved CCC [0xC4]" },
    { V1_0, 0xD6, "MIPI RES", "MIPI OTHER WG RES[0xD6]", "MIPI Other WG Reserved CCC [0xD6]" },
    { V1_0, 0xDA, "MIPI DEB", "MIPI DEB RES[0xDA]", "MIPI Debug WG Reserved CCC [0xDA]" },
    { V1_0, 0xDF, "MIPI RIO", "MIPI RIO RES[0xDF]", "MIPI RIO WG Reserved CCC [0xDF]" },
};

}
