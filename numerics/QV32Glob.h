#pragma once
// The process-wide settings, constant tables, pixel formats, system information and small
// utilities that every subsystem shares. Include this one header; it pulls in the focused ones.
#include "numerics/Globals.h"
#include "numerics/NumberText.h"
#include "numerics/PixelFormats.h"
#include "numerics/SysInfo.h"
#include "numerics/Utilities.h"
