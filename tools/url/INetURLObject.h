// A URL split into its parts and kept as percent-encoded text; relative references, smart
// completion of texts without a scheme, and file URLs as local paths.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

class DirEntry;
class LuStream;

enum INetProtocol : ULONG
{
    INET_PROT_NOT_VALID = 0,
    INET_PROT_FTP = 1,
    INET_PROT_HTTP = 2,
    INET_PROT_FILE = 3,
    INET_PROT_MAILTO = 4,
    INET_PROT_GOPHER = 5,
    INET_PROT_NEWS = 6,
    INET_PROT_PRIVATE = 7,
    INET_PROT_BUGDOC = 8,
    INET_PROT_HTTPS = 9,
    INET_PROT_SLOT = 10,
    INET_PROT_MACRO = 11,
};

// Which characters _EscapeStr leaves as they are besides letters, digits and & * + , - . / = _ ~.
enum _EncodingMask : USHORT
{
    INET_ENCODE_HTTP = 1, // nothing more: the parts of http URLs
    INET_ENCODE_PATH = 2, // also : \ and the vertical bar: the parts of every other URL
    INET_ENCODE_URL = 4,  // also : \ # and @
};

// Bits of GetFlags().
inline constexpr ULONG INET_FLAG_USERINFO = 0x001; // an "@" part was present
inline constexpr ULONG INET_FLAG_PORT = 0x002;
inline constexpr ULONG INET_FLAG_PATH = 0x004;
inline constexpr ULONG INET_FLAG_NOUSER = 0x008; // user name empty
inline constexpr ULONG INET_FLAG_NOPASS = 0x010; // password empty or absent
inline constexpr ULONG INET_FLAG_MARK = 0x020;
inline constexpr ULONG INET_FLAG_PARAM = 0x040;
inline constexpr ULONG INET_FLAG_REALM = 0x080;
inline constexpr ULONG INET_FLAG_NEWSHOST = 0x100;   // "news://host/..."
inline constexpr ULONG INET_FLAG_PREENCODED = 0x200; // the text was encoded before parsing

class INetURLObject
{
public:
    INetURLObject();
    // mode 1: the text must carry its scheme; mode 0: the default protocol's scheme is put in
    // front of a text without one.
    INetURLObject(const String& text, unsigned char mode);
    ~INetURLObject();

    BOOL SetURL(const String& text, unsigned char mode);
    BOOL SetSmartURL(const String& text);

    static String GetScheme(INetProtocol protocol);

    const String& GetURL() const { return m_text; }
    INetProtocol GetProtocol() const { return m_protocol; }
    INetProtocol GetDefaultProtocol() const { return m_defaultProtocol; }
    void SetDefaultProtocol(INetProtocol protocol) { m_defaultProtocol = protocol; }
    ULONG GetFlags() const { return m_flags; }
    unsigned char GetParseMode() const { return m_parseMode; }

    // Stored (encoded) parts.
    const String& GetHost() const { return m_host; }
    USHORT GetPort() const { return m_port; }
    const String& GetURLPath() const { return m_path; }
    const String& GetMark() const { return m_mark; }
    const String& GetParam() const { return m_param; }
    const String& GetRealm() const { return m_realm; }

    // Decoded parts.
    String GetUser() const;
    String GetPass() const;
    String GetURLPathUnEsc() const;
    String GetMarkUnEsc() const;
    String GetURLUnEncoded() const;

    String GetURLNoMark() const;
    String GetURLNoPass() const;
    String GetTarget() const;

    // Each rebuilds the text from the parts and returns TRUE when the URL is invalid afterwards.
    BOOL SetHost(const String& host);
    BOOL SetPort(unsigned short port);
    BOOL SetURLPath(const String& path);
    BOOL SetUser(const String& user);
    BOOL SetPass(const String& pass);
    BOOL SetUserAndPass(const String& user, const String& pass);
    BOOL SetMark(const String& mark);
    BOOL SetParam(const String& param);
    void SetRealm(const String& realm);

    String GetLastName() const;
    String GetFileExtension() const;
    String GetPartBeforeLastName() const;
    BOOL CutLastName();

    // The path as a path object in long DOS-like style ('\' delimited); the getters return
    // that object's texts, the setters write its full text back as the path.
    void SetExtension(const String& ext, char sep = '.');
    void SetName(const String& name);
    void SetBase(const String& base, char sep = '.');
    String CutExtension(char sep = '.');
    String CutName();
    String GetExtension(char sep = '.') const;
    String GetName() const;
    String GetBase(char sep = '.') const;
    String GetPath() const;
    String GetFull() const;

    // The local file name of a file URL, in the host's path form.
    String PathToFileName() const;

    // Per-process settings shared by every URL object.
    static void SetBaseURL(const String& base);
    static String GetBaseURL();
    // The handler of SmartRelToAbs gets a String* with the candidate URL's text and accepts it
    // with a non-zero answer.
    static void SetCheckURLHdl(const Link& link);
    static Link GetCheckURLHdl();
    static void SetToLower(unsigned char toLower);
    static BOOL IsToLower();

    // Resolves rel with this object as base into out.
    BOOL GetNewAbsURL(const String& rel, INetURLObject* out) const;
    static String GetRelURL(const String& base, const String& abs);
    static String RelToAbs(const String& rel, unsigned char dropMark = FALSE);
    static String AbsToRel(const String& abs);
    static String SmartRelToAbs(const String& rel, unsigned char useCheck = TRUE,
                                unsigned char dropMark = FALSE);

    static void _EscapeStr(String& text, _EncodingMask mask);
    static void _UnEscapeStr(String& text);
    static BYTE _FromHex(char c);
    static void _PathCorrection(String& text);
    static void _PathSimpleOptimize(String& text);

    bool operator==(const INetURLObject& other) const;
    bool operator!=(const INetURLObject& other) const { return !(*this == other); }

    friend LuStream& operator<<(LuStream& stream, INetURLObject& url);
    friend LuStream& operator>>(LuStream& stream, INetURLObject& url);

private:
    BOOL SetURLText(const String& text, unsigned char mode);
    void ResetURLText(const String& text);
    BOOL ParseURLText(unsigned char mode);
    void RebuildURLText();
    // Only INET_FLAG_NEWSHOST and INET_FLAG_PARAM of flags matter.
    static String ComposeURL(INetProtocol protocol, ULONG flags, const String& user, const String& pass,
                             const String& host, USHORT port, const String& path, const String& mark,
                             const String& param);
    // The text of this URL with another path, mark and parameters.
    String ComposeWith(const String& path, const String& mark, const String& param) const;
    BOOL SetFromParts(INetProtocol protocol, ULONG flags, const String& user, const String& pass,
                      const String& host, USHORT port, const String& path, const String& mark,
                      const String& param);
    BOOL Recompose(const String& user, const String& pass, const String& host, USHORT port,
                   const String& path, const String& mark, const String& param);
    DirEntry PathEntry() const;
    void SetPathFromEntry(const DirEntry& entry);
    USHORT LastNameStart() const;

    String m_text;
    INetProtocol m_defaultProtocol = INET_PROT_HTTP;
    ULONG m_flags = 0;
    INetProtocol m_protocol = INET_PROT_NOT_VALID;
    String m_user;
    String m_pass;
    String m_realm;
    String m_host;
    USHORT m_port = 0;
    String m_path;
    String m_mark;
    String m_param;
    unsigned char m_parseMode = 1;
};

LuStream& operator<<(LuStream& stream, INetURLObject& url);
LuStream& operator>>(LuStream& stream, INetURLObject& url);

// Frees the per-process URL settings of slot 30 (called by DeInitTools).
void ImplFreeURLStatics();
