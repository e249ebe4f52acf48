/*
 * Builds the connection string of the address table and creates the empty table file from a
 * resource.
 */
#include "dqa/DqaAddressBook.h"

#include "dqa/DqaResMgr.h"
#include "dqa/host/engine/DqdbHostPath.h"
#include "dqa/host/engine/DqdbKeyList.h"
#include "tools/stream/LuMemoryStream.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

String DqaDefaultAddressConnectString(const String& databaseDirectory)
{
    // The first character picks the separator: "/data" gives "/data/adressen.dbf", "C:\data" gives
    // "C:\data\adressen.dbf". A separator already at the end is kept, and an empty directory gives
    // the bare file name.
    String path = databaseDirectory;
    // A host path (the stand-in takes them too) joins with its own separator.
    if (path.Len() && path[path.Len() - 1] != '\\' && path[path.Len() - 1] != '/')
        path += path[0] == '/' ? "/" : "\\";
    path += "adressen.dbf";
    return String("typ=DBF;dsn=") + path + String(";charset=IBMPC;isdir=false;dbase4=false;deleted=false");
}

DqaTableFile DqaCreateAddressTableFile(const String& connectString)
{
    const std::string path = DqdbHostPathOf(DqdbKeyList(connectString).GetText(String("dsn")));
    if (path.empty())
        return DqaTableFile::Failed;
    LuMemoryStream table(1024, 1024);
    const LoadResourceIntoStream load(DqaResId(DQA_RES_EMPTY_ADDRESS_TABLE), table);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? DqaTableFile::Exists : DqaTableFile::Failed;
    const char* data = table.GetData();
    const ULONG size = load.GetCopied();
    ULONG done = 0;
    while (done < size)
    {
        // write may take fewer bytes than asked, so the loop goes on from done; an interrupted
        // call is repeated.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<ULONG>(n);
    }
    // A size of 0 means the resource gave no data, which counts as a failure, not as an empty
    // table.
    const bool complete = size != 0 && done == size;
    // close stands first in the condition so that it runs for an incomplete file too.
    if (::close(fd) != 0 || !complete)
    {
        // A part of a table would be a file that cannot be opened and is never written again.
        ::unlink(path.c_str());
        return DqaTableFile::Failed;
    }
    return DqaTableFile::Created;
}
