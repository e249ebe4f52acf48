// Start-up: the resource module, setup.ini and the switches, and finding and loading the script.
#include "gui/app/Config.h"
#include "gui/app/MessBox.h"
#include "gui/base/ResMgr.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoInfConverter.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/ui/SetupApp.h"
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/WaitDialogs.h"
#include "tools/fs/DirEntry.h"
#include "tools/intl/NationalSettings.h"

#include <memory>

namespace
{
// The directory part of a path, absolute.
String DirectoryOf(const String& path)
{
    DirEntry entry(path);
    // Made absolute before the path part is taken, so that a bare file name yields the current
    // directory and not an empty one.
    entry.ToAbs();
    return entry.GetPath().GetFull();
}

// The key of the item's profile file and section; the default without a profile.
String ReadProfileKey(const KoProfileItem& item, const String& key, const String& defaultValue)
{
    const KoProfile* profile = item.GetProfile();
    if (!profile)
        return defaultValue;
    const String dir = profile->GetDir() ? profile->GetDir()->GetFullPath() : String();
    Config config(KoJoinPath(dir, profile->GetProfileName()));
    config.SetGroup(item.GetSection());
    return config.ReadKey(key, defaultValue);
}

void ShowError(Window* parent, const String& text)
{
    ErrorBox(parent, WB_OK, text).Execute();
}
} // namespace

// Opens the resource module and makes it the default for later resource reads. The system's
// language is tried first, then the fixed list in its order, and the first module that opens wins.
// Null means that none opened and that the user has already been told.
ResMgr* SetupApp::InitResources()
{
    Application::InitAppRes(ResId(SRID_APPLICATION));
    // Prepared before any module is open, so that it comes from the program itself.
    ErrorBox noModule(nullptr, ResId(SRID_NORESOURCES));
    const String name = String("set") + String(USHORT(342));
    ResMgr* mgr = ResMgr::CreateResMgr(name, GetSystemLanguage(0xFFFF));
    for (USHORT language : {USHORT(1033), USHORT(1036), USHORT(1040), USHORT(1034), USHORT(1043)})
    {
        if (mgr)
            break;
        mgr = ResMgr::CreateResMgr(name, language);
    }
    if (!mgr)
    {
        noModule.Execute();
        return nullptr;
    }
    Resource::SetResManager(mgr);
    return mgr;
}

// Reads setup.ini before the switches, so a switch has the last word. It must run before
// FindScript, which uses the source path, the destination switch and the network flag set here.
void SetupApp::ReadOptions(int argc, char** argv)
{
    const String ini = KoJoinPath(m_env->GetSetupDir(), String("setup.ini"));
    const bool hasIni = KoPathExists(ini);
    if (hasIni)
    {
        Config config(DirEntry(ini).GetFull());
        config.SetGroup(String("Source"));
        m_iniSourcePath = config.ReadKey(String("Path"));
        m_env->SetSourcePath(m_iniSourcePath);
        // The "extra" group counts only when the program was started without arguments; a single
        // switch is enough to have it ignored.
        if (argc <= 1)
        {
            config.SetGroup(String("extra"));
            // The flag is the reverse of the key: network=1 gives 0, while another value or a
            // missing key gives 1.
            m_notNetwork = config.ReadKey(String("network")) == String("1") ? 0 : 1;
            m_removable = config.ReadKey(String("removeable")) == String("1") ? 1 : 0;
        }
    }
    for (int i = 1; i < argc; ++i)
    {
        String arg(argv[i]);
        // The whole argument is folded, its value included: "/d:c:\demo" becomes "/D:C:\DEMO",
        // from which the prefix "D:" and the value "C:\DEMO" are cut below.
        arg.ToUpper();
        bool valid = arg.Len() >= 1 && (arg[0] == '/' || arg[0] == '-');
        if (valid)
        {
            const String word = arg.Copy(1);
            if (word == String("NET") || word == String("N") || word == String("SYSTEM") ||
                word == String("SYS"))
                m_notNetwork = 0;
            else if (word == String("BILD") || word == String("NOSLIDESHOW"))
                m_slideshow = 0;
            else if (word == String("REMOVE") || word == String("SCANREMOVEABLEDISKS"))
                m_removable = 1;
            else if (word == String("WORKSTATION") || word == String("USER"))
                m_workstation = 1;
            else
            {
                const String prefix = arg.Copy(1, 2);
                const String value = arg.Copy(3);
                // "/D:" with nothing after it is accepted but leaves the destination empty, which
                // FindScript treats as not given.
                if (prefix == String("D:"))
                    m_destSwitch = value;
                else if (prefix == String("F:"))
                    m_fSwitch = value;
                else if (prefix == String("S:"))
                    m_sSwitch = static_cast<ULONG>(value);
                else
                    valid = false;
            }
        }
        // Each bad argument gets a box of its own, and reading goes on with the next one.
        if (!valid)
        {
            String text = Str(SRID_BADARGUMENT);
            text.SearchAndReplace(String("%1"), arg);
            ShowError(Application::GetAppWindow(), text);
        }
    }
}

// Decides between maintenance and a fresh installation by which script is found. An installed copy
// beside the setup program means maintenance; otherwise the package's script is looked for there
// and then in the source path from setup.ini. FALSE means that the user has already seen the
// error.
BOOL SetupApp::FindScript()
{
    String path = KoJoinPath(m_env->GetSetupDir(), Str(SRID_INSTALLEDSCRIPT));
    if (KoPathExists(path))
    {
        m_env->SetWorkDir(DirectoryOf(path));
        m_env->SetInstallDir(DirectoryOf(path));
        m_env->SetFreshInstall(FALSE);
    }
    else
    {
        m_env->SetFreshInstall(TRUE);
        path = KoJoinPath(m_env->GetSetupDir(), Str(SRID_SCRIPTNAME));
        if (!KoPathExists(path))
            path = KoJoinPath(m_iniSourcePath, Str(SRID_SCRIPTNAME));
        if (!KoPathExists(path))
        {
            ShowError(nullptr, Str(SRID_NOSCRIPT));
            return FALSE;
        }
    }
    if (!LoadScript(path))
    {
        ShowError(nullptr, Str(SRID_BADSCRIPT));
        return FALSE;
    }

    bool prune = false;
    KoInstallation* installation = m_script->GetInstallation();
    // A script that records a network installation may be the shared one, while the user has a
    // copy elsewhere. The install info leads to that copy, which then replaces the script and
    // makes this a maintenance run; without a copy the run is fresh.
    if (m_notNetwork && installation && installation->GetMode() == KO_MODE_NETWORK)
    {
        KoProfileItem* info = m_script->GetInstallInfo();
        if (!info)
            prune = true;
        else
        {
            // If the profile has no entry, the default gives a path that is not expected to exist,
            // so the run takes the branch for a user without a copy.
            const String user =
                KoJoinPath(ReadInstallInfo(*info, String("__empty__")), Str(SRID_INSTALLEDSCRIPT));
            if (KoPathExists(user))
            {
                // LoadScript deletes the script that installation and info were taken from, so
                // neither may be used after this call.
                if (!LoadScript(user))
                {
                    ShowError(nullptr, Str(SRID_BADSCRIPT));
                    return FALSE;
                }
                m_env->SetWorkDir(DirectoryOf(user));
                m_env->SetInstallDir(DirectoryOf(user));
                m_env->SetFreshInstall(FALSE);
            }
            else
            {
                m_env->SetFreshInstall(TRUE);
                prune = true;
            }
        }
    }
    // The user's copy replaced the script: look again.
    installation = m_script->GetInstallation();
    // The fresh flag is checked again because missing install info asks for pruning without
    // changing the flag; an installation in maintenance keeps its modules.
    if (prune && m_env->IsFreshInstall() && installation && installation->GetMode() == KO_MODE_NETWORK)
        m_script->PruneModules();
    // The script's default destination is set first and the switch replaces it. In maintenance
    // both are ignored, as the directory is where the installed script was found.
    if (m_env->IsFreshInstall())
    {
        if (installation)
            m_env->SetInstallDir(installation->GetDefaultDestPath());
        if (m_destSwitch.Len())
            m_env->SetInstallDir(m_destSwitch);
    }
    return TRUE;
}

// The old script is gone before the new one is read, so after a failure m_script is a new object
// that may be incomplete, not the previous script.
BOOL SetupApp::LoadScript(const String& path)
{
    delete m_script;
    m_script = new KoScript;
    std::unique_ptr<WaitDialog> wait(new WaitDialog(m_mainWindow));
    wait->Show();
    wait->SetInfoText(Str(SRID_READINGSCRIPT));
    BOOL ok = ParseScriptFile(path, *m_script);
    // A script without a root module counts as unreadable, so the title below can use the module
    // unchecked.
    if (ok && !m_script->GetRootModule())
        ok = FALSE;
    if (ok)
        m_productTitle = m_script->GetRootModule()->GetName() + String(" ");
    wait->Hide();
    wait.reset();
    return ok;
}

BOOL SetupApp::ParseScriptFile(const String& path, KoScript& script)
{
    KoCharSetStream stream(DirEntry(path).GetFull(), StreamRead);
    stream.SetStreamCharSet(CharSet(1));
    if (!stream.IsOpen())
        return FALSE;
    KoScriptBuilder builder(stream, 2, 0);
    // The first byte chooses the reader: '[' opens a section, so the file goes through the
    // converter, and anything else is parsed as a script. An empty file leaves the zero and goes
    // to the parser. The stream is set back to its start so that the reader sees that byte again.
    char first = 0;
    stream.Read(&first, 1);
    stream.Seek(0);
    bool ok;
    if (first == '[')
    {
        KoInfConverter converter(stream, &builder);
        ok = converter.Convert(script);
    }
    else
        ok = builder.Parse(script, 1);
    return ok ? TRUE : FALSE;
}

String SetupApp::ReadInstallInfo(const KoProfileItem& item, const String& defaultValue)
{
    return ReadProfileKey(item, item.GetKey(), defaultValue);
}

// A given key replaces the item's own, in the same profile and section; an empty one falls back to
// the item's key. What is not found comes back as an empty string.
String SetupApp::ReadInstallInfoOr(const KoProfileItem& item, const String& key)
{
    return ReadProfileKey(item, key.Len() ? key : item.GetKey(), String());
}
