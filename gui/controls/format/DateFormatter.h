// The date formatter: reads a typed date by the order and separator of its International,
// limits it to a range and writes it in the short or long date form.
#pragma once

#include "gui/controls/format/FormatterEdit.h"
#include "tools/containers/Link.h"
#include "tools/intl/Date.h"
#include "tools/intl/International.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

class KeyEvent;

class DateFormatter
{
public:
    DateFormatter();
    // The formatter record as the record's own fields.
    explicit DateFormatter(const ResId& id);
    virtual ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    virtual void Reformat();
    virtual void ReformatAll();

    void SetField(FormatterEdit* field) { m_field = field; }
    FormatterEdit* GetField() const { return m_field; }

    void SetMin(const Date& min);
    const Date& GetMin() const { return m_min; }
    void SetMax(const Date& max);
    const Date& GetMax() const { return m_max; }
    void SetLongFormat(unsigned char on);
    BOOL IsLongFormat() const { return m_longFormat; }
    void SetStrictFormat(unsigned char on);
    BOOL IsStrictFormat() const { return m_strictFormat; }
    void SetInternational(const International& international);
    const International& GetInternational() const { return m_international; }

    void SetUserDate(const Date& date);
    void SetDate(const Date& date);
    Date GetDate() const;
    BOOL IsDateModified() const;
    void SetEmptyDate();
    BOOL IsEmptyDate() const { return m_emptyDate; }

    void SetCorrectionHdl(const Link& link) { m_correctionHdl = link; }
    const Date& GetCorrectedDate() const { return m_correctedDate; }
    BOOL IsTextModified() const { return m_modified; }
    void SetTextModified(BOOL modified) { m_modified = modified; }

    // The text of a date in the formatter's form.
    String GetDateText(const Date& date) const;
    // FALSE when the strict filter swallows the key.
    BOOL FilterDateKey(const KeyEvent& event) const;
    BOOL TakeKey(const KeyEvent& event) const { return !FilterDateKey(event); }
    // The spin step on the part under the caret; FALSE when nothing changed.
    BOOL SpinDate(BOOL up);
    // Writes a date for First or Last: the current date stays, the selection is kept.
    void ApplyDate(const Date& date);
    // A box entry parsed, limited and written again (the correction Link asked); FALSE keeps it.
    BOOL ReformatEntryText(const String& text, String& out);

    // Reads a typed date; two-digit years of the short form take the century of today.
    static BOOL TextToDate(const String& text, Date& date, BOOL longFormat,
                           const International& international);

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);

private:
    Date Limit(const Date& date) const;
    // Limits to the range; FALSE when the correction Link refused the limited value.
    BOOL LimitWithCorrection(const Date& date, Date& limited);
    // Writes without making it the current date, as the spin steps do.
    void WriteKeepingCurrent(const Date& date);

    FormatterEdit* m_field = nullptr;
    Date m_savedDate{19000101};
    Date m_curDate{19000101};
    Date m_min{19000101};
    Date m_max{99991231};
    Date m_correctedDate{0};
    International m_international;
    BOOL m_longFormat = FALSE;
    BOOL m_strictFormat = FALSE;
    BOOL m_modified = FALSE;
    BOOL m_emptyDate = FALSE;
    Link m_correctionHdl;
};
