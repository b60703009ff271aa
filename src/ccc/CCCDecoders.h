#pragma once
// Every CCC decoder class the handler tables name. A class not written yet decodes its codes as
// CCC_Generic until its line here becomes the include of its own header.
#include "CCC_Generic.h"

// Broadcast CCCs.
#include "CCCB_ENEC.h"
#include "CCCB_DISEC.h"
#include "CCCB_ENTAS.h"
#include "CCCB_RSTDAA.h"
#include "CCCB_ENTDAA.h"
using CCCB_DEFTGTS = CCC_Generic;
using CCCB_SETMWL = CCC_Generic;
using CCCB_SETMRL = CCC_Generic;
#include "CCCB_ENTTM.h"
using CCCB_SETXTIME = CCC_Generic;
using CCCB_SETBUSCON = CCC_Generic;
using CCCB_ENDXFER = CCC_Generic;
#include "CCCB_SETAASA.h"
using CCCB_RSTACT = CCC_Generic;
using CCCB_DEFGRPA = CCC_Generic;
#include "CCCB_RSTGRPA.h"
#include "CCCB_MLANE.h"

// Direct CCCs.
#include "CCCD_ENEC.h"
#include "CCCD_DISEC.h"
#include "CCCD_ENTAS.h"
#include "CCCD_RSTDAA.h"
#include "CCCD_SETDASA.h"
#include "CCCD_SETNEWDA.h"
using CCCD_SETMWL = CCC_Generic;
using CCCD_SETMRL = CCC_Generic;
using CCCD_GETMWL = CCC_Generic;
using CCCD_GETMRL = CCC_Generic;
using CCCD_GETPID = CCC_Generic;
#include "CCCD_GETBCR.h"
#include "CCCD_GETDCR.h"
using CCCD_GETSTATUS = CCC_Generic;
#include "CCCD_GETACCCR.h"
using CCCD_SETBRGTGT = CCC_Generic;
using CCCD_GETMXDS = CCC_Generic;
#include "CCCD_GETHDRCAP.h"
using CCCD_SETXTIME = CCC_Generic;
using CCCD_GETXTIME = CCC_Generic;
using CCCD_ENDXFER = CCC_Generic;
using CCCD_GETCAPS = CCC_Generic;
using CCCD_SETROUTE = CCC_Generic;
using CCCD_RSTACT = CCC_Generic;
#include "CCCD_SETGRPA.h"
#include "CCCD_RSTGRPA.h"
#include "CCCD_MLANE.h"
