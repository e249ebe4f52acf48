// A list of key/value pairs read from a text such as a connection string ("a=1;b;c=x"): pairs
// separated by one character, key and value by another. A value holding a separator, a quote or
// blanks at either end is written between double quotes with inner double quotes doubled, and
// read back the same way, so no value can add a pair of its own. Keys compare without case.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <vector>

class DqdbKeyList
{
public:
    // quoting 1: quoted values as above; 0: every character as it stands.
    explicit DqdbKeyList(const String& text, char pairSeparator = ';', char valueSeparator = '=',
                         USHORT quoting = 1);
    DqdbKeyList() = default;

    void Read(const String& text);

    // An empty text for a key that is not there; a bare key reads as the text "".
    String GetText(const String& key) const;
    // A bare key, "true", "yes", "on" and non-zero numbers are true; "false", "no", "off", "0"
    // and a missing key are false.
    bool GetFlag(const String& key) const;
    // The leading decimal number of the value, 0 when there is none.
    LONG GetNumber(const String& key) const;
    bool HasKey(const String& key) const;

    // Sets or adds a pair; false for a key that is empty or holds a separator or a quote.
    bool SetValue(const String& key, const String& value);
    bool SetFlag(const String& key, bool on); // on: the bare key
    void Remove(const String& key);

    // Every pair followed by the pair separator, leaving out the keys of the ';'-list.
    String Write(const String& leaveOut = String()) const;

    std::size_t Count() const { return m_pairs.size(); }
    const String& GetKey(std::size_t index) const { return m_pairs[index].key; }
    const String& GetValue(std::size_t index) const { return m_pairs[index].value; }
    bool IsBare(std::size_t index) const { return m_pairs[index].bare; }

    // The value as it goes into a text: quoted when it must be.
    String QuoteValue(const String& value) const;

private:
    struct Pair
    {
        String key;
        String value;
        bool bare = false;
    };
    const Pair* Find(const String& key) const;

    char m_pairSeparator = ';';
    char m_valueSeparator = '=';
    USHORT m_quoting = 1;
    std::vector<Pair> m_pairs;
};
