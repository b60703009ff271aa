#pragma once
// Every CCC decoder class the handler tables name. A class not written yet decodes its codes as
// CCC_Generic until its line here becomes the include of its own header.
#include "CCC_Generic.h"

// Broadcast CCCs.
using CCCB_ENEC = CCC_Generic;
using CCCB_DISEC = CCC_Generic;
using CCCB_ENTAS = CCC_Generic;
using CCCB_RSTDAA = CCC_Generic;
using CCCB_ENTDAA = CCC_Generic;
using CCCB_DEFTGTS = CCC_Generic;
using CCCB_SETMWL = CCC_Generic;
using CCCB_SETMRL = CCC_Generic;
using CCCB_ENTTM = CCC_Generic;
using CCCB_SETXTIME = CCC_Generic;
using CCCB_SETBUSCON = CCC_Generic;
using CCCB_ENDXFER = CCC_Generic;
using CCCB_SETAASA = CCC_Generic;
using CCCB_RSTACT = CCC_Generic;
using CCCB_DEFGRPA = CCC_Generic;
using CCCB_RSTGRPA = CCC_Generic;
using CCCB_MLANE = CCC_Generic;

// Direct CCCs.
using CCCD_ENEC = CCC_Generic;
using CCCD_DISEC = CCC_Generic;
using CCCD_ENTAS = CCC_Generic;
using CCCD_RSTDAA = CCC_Generic;
using CCCD_SETDASA = CCC_Generic;
using CCCD_SETNEWDA = CCC_Generic;
using CCCD_SETMWL = CCC_Generic;
using CCCD_SETMRL = CCC_Generic;
using CCCD_GETMWL = CCC_Generic;
using CCCD_GETMRL = CCC_Generic;
using CCCD_GETPID = CCC_Generic;
using CCCD_GETBCR = CCC_Generic;
using CCCD_GETDCR = CCC_Generic;
using CCCD_GETSTATUS = CCC_Generic;
using CCCD_GETACCCR = CCC_Generic;
using CCCD_SETBRGTGT = CCC_Generic;
using CCCD_GETMXDS = CCC_Generic;
using CCCD_GETHDRCAP = CCC_Generic;
using CCCD_SETXTIME = CCC_Generic;
using CCCD_GETXTIME = CCC_Generic;
using CCCD_ENDXFER = CCC_Generic;
using CCCD_GETCAPS = CCC_Generic;
using CCCD_SETROUTE = CCC_Generic;
using CCCD_RSTACT = CCC_Generic;
using CCCD_SETGRPA = CCC_Generic;
using CCCD_RSTGRPA = CCC_Generic;
using CCCD_MLANE = CCC_Generic;
