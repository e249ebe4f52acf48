// The address book's files: its default connection string over the database directory and the
// empty address table written out of the plug-in's resources.
#pragma once

#include "tools/text/String.h"

inline constexpr USHORT DQA_RES_EMPTY_ADDRESS_TABLE = 20000;

// "typ=DBF;dsn=<directory>\adressen.dbf;charset=IBMPC;isdir=false;dbase4=false;deleted=false".
String DqaDefaultAddressConnectString(const String& databaseDirectory);

enum class DqaTableFile
{
    Exists,  // left untouched
    Created, // written from the resource
    Failed   // could not be written (nothing is left behind)
};

// Writes the empty address table to the path of the connection string's "dsn", creating the
// file exclusively: a file that is there, or comes while this runs, is never overwritten.
DqaTableFile DqaCreateAddressTableFile(const String& connectString);
