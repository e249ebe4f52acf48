// Parses URL texts from the input (a mode byte, a text, a NUL and a reference text), resolves
// the reference against it, writes it relatively, and runs the part and path operations, checking
// that every valid URL's text starts with its scheme and parses again. Drive paths given as
// references look for local files, in a root of their own.
#include "os2/testing/FuzzRootSupport.h"
#include "tools/url/INetURLObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

String Text(const std::string& s)
{
    return String(s.data(), static_cast<USHORT>(std::min<size_t>(s.size(), STRING_MAXLEN)));
}

void CheckValid(const INetURLObject& url)
{
    if (url.GetProtocol() == INET_PROT_NOT_VALID)
        return;
    const String& text = url.GetURL();
    const String scheme = url.GetProtocol() == INET_PROT_NEWS && (url.GetFlags() & INET_FLAG_NEWSHOST)
                              ? String("news://")
                              : INetURLObject::GetScheme(url.GetProtocol());
    Check(text.Len() >= scheme.Len() && text.Copy(0, scheme.Len()) == scheme);
    Check(INetURLObject(text, 1).GetProtocol() != INET_PROT_NOT_VALID);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzroot::FuzzRoot root;
    if (size < 1)
        return 0;
    const unsigned char mode = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = rest.find('\0');
    const std::string first = rest.substr(0, nul);
    const std::string second = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    INetURLObject url;
    url.SetDefaultProtocol(static_cast<INetProtocol>(data[0] >> 1 & 0x3 ? INET_PROT_FTP : INET_PROT_HTTP));
    url.SetURL(Text(first), mode);
    CheckValid(url);

    INetURLObject abs;
    url.GetNewAbsURL(Text(second), &abs);
    CheckValid(abs);
    INetURLObject::GetRelURL(url.GetURL(), abs.GetURL());
    INetURLObject::GetRelURL(Text(first), Text(second));

    url.GetURLNoPass();
    url.GetURLNoMark();
    url.GetTarget();
    url.GetFileExtension();
    url.GetPartBeforeLastName();
    url.PathToFileName();
    url.GetPath();
    Check((url == url) && !(url != url));

    INetURLObject edit = url;
    edit.SetExtension(Text(second));
    CheckValid(edit);
    edit = url;
    edit.SetMark(Text(second));
    CheckValid(edit);
    edit = url;
    edit.SetUser(Text(second));
    CheckValid(edit);
    edit = url;
    edit.CutName();
    CheckValid(edit);
    edit = url;
    edit.CutLastName();
    CheckValid(edit);
    return 0;
}
