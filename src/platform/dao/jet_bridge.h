// The engine's view of the Access-dialect translator and Jet's SQL functions
// (jet_sql.h, jet_functions.h). While their sources are not in the library,
// jet_bridge.cpp stands in for them: statements pass through unchanged and no
// function is registered.
#pragma once

#include <sqlite3.h>

#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_sql.h"
