// One document on a printer device context, from the start-document escape to its end or
// abort, written out as the stand-in's printer output: under <root>/spool/<queue>/<job id>/
// (print-to-file jobs under <root>/spool/$file/) a PNG per page (page001.png ...), job.log
// (the job's facts, then the escapes in order) and job.pdf, the whole job through cairo's PDF
// surface with each page as large as its form. Print-to-file copies the PDF to the file named;
// a queue's Command is run with the PDF's path appended.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace os2::spl
{
struct Form;

struct JobTarget
{
    std::string queue;    // the queue, or empty when printing to a file
    std::string hostFile; // print-to-file: the host path of the file
    std::string command;  // host command given the PDF, or empty
    USHORT copies = 1;
    LONG orientation = 0; // of the driver data
    const Form* form = nullptr;
    std::vector<BYTE> driverData;
};

class PrintJob
{
public:
    PrintJob(JobTarget target, const std::string& name);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Makes the job's folder and starts its log and PDF; false when they cannot be made.
    bool Start();
    USHORT Id() const { return m_id; }
    const std::string& Folder() const { return m_folder; }
    void LogEscape(LONG code);
    // One finished page: pels bottom row first, the printable area of the form; `rotated`
    // notes that it was drawn in landscape and turned onto the form.
    void AddPage(LONG cx, LONG cy, const std::vector<ULONG>& pixels, bool rotated);
    // Closes the PDF, hands it on (file, command) and ends the log.
    void End();
    // Ends the log; the pages written so far stay, the PDF is removed.
    void Abort();

private:
    void Log(const std::string& line);

    JobTarget m_target;
    std::string m_name;
    std::string m_folder;
    USHORT m_id = 0;
    ULONG m_pages = 0;
    std::FILE* m_log = nullptr;
    struct Pdf;
    std::unique_ptr<Pdf> m_pdf;
};

// The folder of a queue's jobs.
std::string QueueFolder(const std::string& queue);
} // namespace os2::spl
