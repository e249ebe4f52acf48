// Test support for the install engine: a fresh stand-in root with an installation drive D: and a
// source drive S:, a fixed clock, an engine whose hooks give scripted answers, an action with
// scripted results, and host-side file helpers.
#pragma once

#include "os2/DosPathInfo.h"
#include "os2/Drives.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "setup/engine/KoAction.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/tests/EngineApp.h"
#include "tools/text/String.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace enginetest
{
// The hooks answer from their queues (AskForDisk: skip when empty; OnActionFailed: go on) and
// record what they were asked; with askTheUser, AskForDisk puts its question in the default
// message box, whose buttons the test presses (os2::AnswerMessageBoxes).
class ScriptedEngine : public KoEngine
{
public:
    using KoEngine::SetFromNetwork;
    using KoEngine::SetMode;
    using KoEngine::SetRecover;

    LONG AskForDisk(KoEnvironment& env, const String& fileName, LONG diskNo,
                    const String& carrierName) override
    {
        askedNames.push_back(fileName.GetStr());
        askedDisks.push_back(diskNo);
        askedCarriers.push_back(carrierName.GetStr());
        if (onAsk)
            onAsk(env);
        if (askTheUser)
            return KoEngine::AskForDisk(env, fileName, diskNo, carrierName);
        if (diskAnswers.empty())
            return KO_DISK_SKIP;
        const LONG answer = diskAnswers.front();
        diskAnswers.pop_front();
        return answer;
    }
    LONG OnActionFailed(KoEnvironment&) override
    {
        ++failedCalls;
        if (onFailed)
            onFailed();
        if (failedAnswers.empty())
            return KO_FAILED_GO_ON;
        const LONG answer = failedAnswers.front();
        failedAnswers.pop_front();
        return answer;
    }

    bool askTheUser = false;
    std::deque<LONG> diskAnswers;
    std::deque<LONG> failedAnswers;
    std::function<void(KoEnvironment&)> onAsk;
    std::function<void()> onFailed;
    std::vector<std::string> askedNames;
    std::vector<LONG> askedDisks;
    std::vector<std::string> askedCarriers;
    int failedCalls = 0;
};

// Results from a queue (true when empty), each execution recorded in a shared trace by name.
class ScriptedAction : public KoAction
{
public:
    ScriptedAction(KoEngine* engine, std::string name, std::vector<std::string>* trace,
                   std::deque<bool> results = {}, bool done = false)
        : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_name(std::move(name)), m_trace(trace),
          m_results(std::move(results)), m_isDone(done)
    {
    }
    BOOL IsDone(KoEnvironment&) override { return m_isDone; }
    BOOL Execute(KoEnvironment&) override
    {
        if (m_trace)
            m_trace->push_back(m_name);
        if (onExecute)
            onExecute();
        if (m_results.empty())
            return TRUE;
        const bool result = m_results.front();
        m_results.pop_front();
        return result;
    }
    std::function<void()> onExecute;

private:
    std::string m_name;
    std::vector<std::string>* m_trace;
    std::deque<bool> m_results;
    bool m_isDone;
};

// Counts the calls of a Link taking the engine.
struct LinkCounter
{
    LONG On(KoEngine* engine)
    {
        ++calls;
        if (inside)
            inside(*engine);
        return 0;
    }
    Link Get() { return Link::Create<&LinkCounter::On>(this); }
    int calls = 0;
    std::function<void(KoEngine&)> inside;
};

inline std::string ReadHost(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHost(const std::string& path, const std::string& data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Sets or clears the read-only attribute of a stand-in path.
inline bool SetReadOnly(const char* path, bool readOnly)
{
    FILESTATUS3 status{};
    if (DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) != 0)
        return false;
    status.attrFile = readOnly ? (status.attrFile | FILE_READONLY) : (status.attrFile & ~FILE_READONLY);
    return DosSetPathInfo(path, FIL_STANDARD, &status, sizeof status, 0) == 0;
}

// 26.12.2026 14:05:09 on the stand-in's clock.
inline DATETIME FixedClock()
{
    DATETIME dt{};
    dt.hours = 14;
    dt.minutes = 5;
    dt.seconds = 9;
    dt.day = 26;
    dt.month = 12;
    dt.year = 2026;
    return dt;
}

// C: boot drive, D: the installation's drive (D:\INST), S: the data carriers (S:\DISK1 ...); the
// GUI library started as the installer has it.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::UseDriveMap(std::string("[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n") +
                                  MoreDrives());
        os2::testing::SetClock(FixedClock());
        ASSERT_TRUE(m_gui.Start());
        m_env.SetInstallDir(String("D:\\INST"));
        m_env.SetSourcePath(String("S:\\DISK1"));
        m_engine.SetMode(KO_MODE_STANDALONE);
    }

    virtual std::string MoreDrives() const { return std::string(); }

    // Host path of a stand-in path such as "D:\INST\a.txt".
    static std::string Host(const std::string& path)
    {
        std::string rest = path.substr(2);
        for (char& c : rest)
            if (c == '\\')
                c = '/';
        return os2::DriveHostRoot(path[0]) + rest;
    }
    void Stage(KoAction* action) { m_engine.GetRunList().Insert(action, m_engine.GetRunList().Count()); }
    std::string Log() const
    {
        return ReadHost(Host(std::string(m_env.GetInstallDir().GetStr()) + "\\setup.log"));
    }
    // The log's lines between the header and the footer.
    std::string Body() const
    {
        const std::string log = Log();
        const std::string head = "Date/Time: 12/26/26 2:05:09 PM\r\n\r\n";
        const std::size_t start = log.rfind(head);
        const std::size_t end = log.rfind("\r\nErrors = ");
        if (start == std::string::npos || end == std::string::npos || end < start + head.size())
            return "<no run in the log>\n" + log;
        return log.substr(start + head.size(), end - start - head.size());
    }

    os2::testing::ResetGuard m_reset;
    os2::testing::FreshRoot m_root;
    EngineGui m_gui;
    KoEnvironment m_env;
    ScriptedEngine m_engine;
};
} // namespace enginetest
