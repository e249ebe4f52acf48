// The time formatter: times of day and durations, read with the separators and the before-
// and after-noon texts of its International, limited to a range and written in one of four
// forms.
#pragma once

#include "gui/controls/format/FormatterEdit.h"
#include "tools/containers/Link.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

class KeyEvent;

enum TimeFieldFormat : LONG
{
    TIMEF_NONE = 0, // hours and minutes
    TIMEF_SEC = 1,
    TIMEF_100TH_SEC = 2,
    TIMEF_SEC_CS = 3 // total seconds and hundredths
};

class TimeFormatter
{
public:
    TimeFormatter();
    // The formatter record as the record's own fields.
    explicit TimeFormatter(const ResId& id);
    virtual ~TimeFormatter();
    TimeFormatter(const TimeFormatter&) = delete;
    TimeFormatter& operator=(const TimeFormatter&) = delete;

    virtual void Reformat();
    virtual void ReformatAll();

    void SetField(FormatterEdit* field) { m_field = field; }
    FormatterEdit* GetField() const { return m_field; }

    void SetMin(const Time& min);
    const Time& GetMin() const { return m_min; }
    void SetMax(const Time& max);
    const Time& GetMax() const { return m_max; }
    void SetFormat(TimeFieldFormat format);
    TimeFieldFormat GetFormat() const { return m_format; }
    void SetDuration(unsigned char on);
    BOOL IsDuration() const { return m_duration; }
    void SetStrictFormat(unsigned char on);
    BOOL IsStrictFormat() const { return m_strictFormat; }
    void SetInternational(const International& international);
    const International& GetInternational() const { return m_international; }

    void SetUserTime(const Time& time);
    void SetTime(const Time& time);
    Time GetTime() const;
    BOOL IsTimeModified() const;
    void SetEmptyTime();

    void SetCorrectionHdl(const Link& link) { m_correctionHdl = link; }
    const Time& GetCorrectedTime() const { return m_correctedTime; }
    BOOL IsTextModified() const { return m_modified; }
    void SetTextModified(BOOL modified) { m_modified = modified; }

    String GetTimeText(const Time& time) const;
    // The hours and minutes a new field or box shows before its first reformat.
    String GetStartText() const;
    BOOL FilterTimeKey(const KeyEvent& event) const;
    BOOL TakeKey(const KeyEvent& event) const { return !FilterTimeKey(event); }
    BOOL SpinTime(BOOL up);
    void ApplyTime(const Time& time);
    BOOL ReformatEntryText(const String& text, String& out);

    // Reads a typed time; durations beyond what the packed form holds stop at its maximum.
    static BOOL TextToTime(const String& text, Time& time, TimeFieldFormat format, BOOL duration,
                           const International& international);
    // The largest packed time: 2147:48:36.47.
    static Time MaxPackedTime() { return Time(0x7FFFFFFF); }
    // Signed hundredths as a time, clamped to what the packed form holds.
    static Time ClampedTime(std::int64_t hundredths);

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);

private:
    Time Limit(const Time& time) const;
    // Limits to the range; FALSE when the correction Link refused the limited value.
    BOOL LimitWithCorrection(const Time& time, Time& limited);
    void WriteKeepingCurrent(const Time& time);

    FormatterEdit* m_field = nullptr;
    Time m_savedTime{0};
    Time m_curTime{0};
    Time m_min{0};
    Time m_max{23595999};
    Time m_correctedTime{0};
    International m_international;
    TimeFieldFormat m_format = TIMEF_NONE;
    BOOL m_duration = FALSE;
    BOOL m_strictFormat = FALSE;
    BOOL m_modified = FALSE;
    BOOL m_emptyTime = FALSE;
    Link m_correctionHdl;
};
