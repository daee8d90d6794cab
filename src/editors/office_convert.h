#pragma once
// The office program's conversions live with the other document routines.
#include "integrations/office_convert.h"
