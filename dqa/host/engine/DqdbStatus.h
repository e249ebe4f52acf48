// The engine's outcome record: every operation of a database, a cursor or the parser leaves one.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

enum DqdbReturnCode : LONG
{
    DQDB_SUCCESS = 10,
    DQDB_SUCCESS_WITH_INFO = 11,
    DQDB_NO_DATA_FOUND = 12,
    DQDB_ERROR = 13,
    DQDB_STILL_EXECUTING = 14
};

struct DqdbStatus
{
    LONG code = DQDB_SUCCESS;
    String state;    // five-character state ("42000", "HY000" ...)
    String second;   // where it came from: "ODBC", "DBF", "SQL"
    LONG native = 0; // the driver's own error number
    String message;  // meaningful for SUCCESS_WITH_INFO and ERROR

    bool IsOk() const { return code == DQDB_SUCCESS || code == DQDB_SUCCESS_WITH_INFO; }
    // Every move of a cursor clears its status, mostly one that is clear already: only what is
    // set is emptied, so a clear status costs no text built and none released.
    void Clear()
    {
        code = DQDB_SUCCESS;
        native = 0;
        if (state.Len())
            state = String();
        if (second.Len())
            second = String();
        if (message.Len())
            message = String();
    }
    void SetError(const char* stateText, const char* source, LONG nativeCode, const String& text)
    {
        code = DQDB_ERROR;
        state = stateText;
        second = source;
        native = nativeCode;
        message = text;
    }
};
