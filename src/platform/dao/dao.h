// The database engine in one include: DBEngine, Database, Recordset, TableDef,
// QueryDef and the Errors collection, with DAO's member names, over SQLite.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/engine.h"
#include "platform/dao/errors.h"
#include "platform/dao/querydef.h"
#include "platform/dao/recordset.h"
#include "platform/dao/tabledef.h"
#include "platform/dao/types.h"
