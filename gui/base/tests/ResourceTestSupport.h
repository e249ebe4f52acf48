// Fixtures of the resource tests: a fresh root whose program lives in "prog" with a LIBPATH
// folder C:\LIBS, bundles compiled by the resource tool there, and a recorder of the reports
// that would go to the application's Exception.
#pragma once

#include "gui/base/LuData.h"
#include "gui/base/ResMgr.h"
#include "os2/testing/ModuleTesting.h"
#include "os2/testing/Os2Testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace restest
{
inline std::vector<SHORT>& Reports()
{
    static std::vector<SHORT> reports;
    return reports;
}
inline void Record(SHORT code)
{
    Reports().push_back(code);
}

// Writes `source` to the host file `sourcePath` and compiles it with the resource tool into
// `bundlePath`, its messages into `errorPath` (and `errors`); the tool's exit code.
inline int CompileWithTool(const std::string& source, const std::string& sourcePath,
                           const std::string& bundlePath, const std::string& errorPath,
                           std::string* errors = nullptr)
{
    std::ofstream(sourcePath, std::ios::binary) << source;
    const std::string command = std::string("'") + LU_RESOURCE_TOOL + "' '" + sourcePath + "' -o '" +
                                bundlePath + "' 2>'" + errorPath + "'";
    const int status = std::system(command.c_str());
    if (errors)
    {
        std::ifstream in(errorPath);
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's global record as the window system registers it, with the resource manager's
// record and (unless asked not to) the recorder in place of the application's Exception.
struct ResRoot
{
    explicit ResRoot(bool recordReports = true) : previous(GetLUData())
    {
        SetLUData(&luData);
        std::filesystem::create_directories(Host("prog"));
        std::filesystem::create_directories(Host("c/LIBS"));
        std::ofstream(Host("c/CONFIG.SYS"), std::ios::binary) << "LIBPATH=.;C:\\LIBS;\r\n";
        os2::testing::SetProgramPath(Host("prog/app"));
        Reports().clear();
        if (recordReports)
            luData.resExceptionHook = Record;
        luData.roots = CreateResMgrData();
    }
    ~ResRoot()
    {
        DestroyResMgrData(luData.roots);
        SetLUData(previous);
        os2::testing::SetProgramPath(std::string());
    }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }

    // Compiles `source` with the resource tool into the host file `rel`; the tool's exit code.
    int Compile(const std::string& source, const std::string& rel, std::string* errors = nullptr) const
    {
        return CompileWithTool(source, Host("source.lurc"), Host(rel), Host("tool.err"), errors);
    }
    // Compiles into the program's own bundle (module handle 0), asserting success.
    void Program(const std::string& source) const { Module(source, "prog/APP.RES"); }
    void Module(const std::string& source, const std::string& rel) const
    {
        std::string errors;
        ASSERT_EQ(Compile(source, rel, &errors), 0) << errors;
    }
    static std::vector<BYTE> ReadHost(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    os2::testing::FreshRoot root;
    LUDATA luData{};
    LUDATA* previous;
};

// The bytes of one record of a module.
inline std::vector<BYTE> RecordBytes(HMODULE module, USHORT type, USHORT id)
{
    std::vector<BYTE> bytes;
    os2::ResourceBytes(module, type, id, bytes);
    return bytes;
}
} // namespace restest
