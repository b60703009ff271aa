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
#include "CCCB_SETMWL.h"
#include "CCCB_SETMRL.h"
#include "CCCB_ENTTM.h"
#include "CCCB_SETXTIME.h"
#include "CCCB_SETBUSCON.h"
#include "CCCB_ENDXFER.h"
#include "CCCB_SETAASA.h"
#include "CCCB_RSTACT.h"
#include "CCCB_DEFGRPA.h"
#include "CCCB_RSTGRPA.h"
#include "CCCB_MLANE.h"

// Direct CCCs.
#include "CCCD_ENEC.h"
#include "CCCD_DISEC.h"
#include "CCCD_ENTAS.h"
#include "CCCD_RSTDAA.h"
#include "CCCD_SETDASA.h"
#include "CCCD_SETNEWDA.h"
#include "CCCD_SETMWL.h"
#include "CCCD_SETMRL.h"
#include "CCCD_GETMWL.h"
#include "CCCD_GETMRL.h"
#include "CCCD_GETPID.h"
#include "CCCD_GETBCR.h"
#include "CCCD_GETDCR.h"
#include "CCCD_GETSTATUS.h"
#include "CCCD_GETACCCR.h"
using CCCD_SETBRGTGT = CCC_Generic;
#include "CCCD_GETMXDS.h"
#include "CCCD_GETHDRCAP.h"
#include "CCCD_SETXTIME.h"
#include "CCCD_GETXTIME.h"
#include "CCCD_ENDXFER.h"
#include "CCCD_GETCAPS.h"
using CCCD_SETROUTE = CCC_Generic;
#include "CCCD_RSTACT.h"
#include "CCCD_SETGRPA.h"
#include "CCCD_RSTGRPA.h"
#include "CCCD_MLANE.h"
