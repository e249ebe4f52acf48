// The application fixture of the printing tests: a queue file with a portrait A4 queue (the
// default printer), a Letter queue and two queues that share a description; waiting for a
// printer's end of printing with the virtual clock; the job folders the stand-in wrote.
#pragma once

#include "gui/app/tests/AppTestSupport.h"
#include "gui/base/System.h"
#include "gui/dialogs/Printer.h"
#include "os2/Os2Root.h"
#include "os2/Prf.h"
#include "os2/testing/PrintTesting.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace printtest
{
// Counts of the four notifications and the thread each last ran on.
struct Notes
{
    std::atomic<int> starts{0}, ends{0}, pages{0};
    LONG Start(Printer*)
    {
        ++starts;
        return 0;
    }
    LONG End(Printer*)
    {
        ++ends;
        return 0;
    }
    LONG Page(Printer*)
    {
        ++pages;
        return 0;
    }
    void Attach(Printer& p)
    {
        p.SetStartPrintHdl(Link::Create<&Notes::Start>(this));
        p.SetEndPrintHdl(Link::Create<&Notes::End>(this));
        p.SetPrintPageHdl(Link::Create<&Notes::Page>(this));
    }
};

class PrintTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        FreePrinterQueueList();
        os2::testing::WriteQueueFile(
            "[Queue LASER]\nDescription=Laser\nPrinters=PRN1\nDriver=PSCRIPT.Apple LaserWriter\n"
            "[Queue LETTERQ]\nDescription=Office\nPrinters=PRN2\nDriver=LASERJET.HP\n"
            "Form=Letter\n"
            "[Queue Q1]\nDescription=Twin\nPrinters=PRN3\nDriver=IBMNULL.Null\n"
            "[Queue Q2]\nDescription=Twin\nPrinters=PRN3\nDriver=IBMNULL.Null\n"
            "[Device PRN1]\nPort=LPT1\n[Device PRN2]\nPort=LPT2\n[Device PRN3]\nPort=FILE\n");
        PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", "LASER;");
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(os2::RootDir() + "/spool/LASER", ec);
        std::filesystem::remove_all(os2::RootDir() + "/spool/LETTERQ", ec);
        FreePrinterQueueList();
        AppTest::TearDown();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // Moves the virtual clock until the condition holds (the print thread runs in real time);
    // false after some real seconds.
    template <class F> bool WaitFor(F done, int seconds = 20, ULONG stepMs = 10)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            driver.Advance(stepMs, [](QMSG& q) { Application::DispatchQueueMessage(q); });
            std::this_thread::yield();
        }
        return true;
    }
};
} // namespace printtest
