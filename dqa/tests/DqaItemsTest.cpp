/*
 * Checks the design's items, status object, error dialog texts and message box substitution
 * through their public calls. Number lists are shared by reference count between items, choice
 * items pass through a memory stream, and an engine error travels from a DqdbStatus into a
 * DqaStatus, from which the dialog texts are derived. Expected strings such as "Number" come from
 * the resources, so a changed resource text fails these tests too. The dialog test also reads the
 * shown dialogs that FwApp records.
 */
#include "dqa/DqaItems.h"
#include "dqa/DqaErrorDlg.h"
#include "dqa/DqaMessageBox.h"
#include "dqa/DqaStatus.h"
#include "dqa/tests/DqaTestSupport.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

using DqaItemsTest = DqaTest;

TEST_F(DqaItemsTest, NumberListItemsShareTheirListAndShowIt)
{
    // The raw pointer holds no reference of its own: with the item and its clone alive the count
    // is 2. The test therefore never deletes the list, and must not touch it after the block below
    // ends.
    auto* list = new DqaNumberList;
    for (ULONG n : {3u, 1u, 12u})
        list->Append(n);
    {
        DqaStringListItem item(12206, list);
        EXPECT_STREQ(item.GetValueText().GetStr(), "3;1;12");
        std::unique_ptr<FwItem> copy(item.Clone());
        EXPECT_EQ(static_cast<DqaStringListItem*>(copy.get())->GetList(), list) << "a clone shares the list";
        EXPECT_TRUE(copy->IsEqual(item));
        // Clearing through the raw pointer empties the item's text at once, so the text follows
        // the list's current content.
        list->Clear();
        EXPECT_STREQ(item.GetValueText().GetStr(), "");
        item.SetList(list); // the same list again keeps it alive
        EXPECT_EQ(list->GetRefCount(), 2u);
    } // the last item lets the list go (the sanitizer would see a leak or a double free)

    // The ids 12206 and 12209 differ, yet two items without a list are equal. An item without a
    // list still differs from one with an empty list, in both directions.
    DqaStringListItem none(12206, nullptr);
    DqaStringListItem alsoNone(12209, nullptr);
    auto* other = new DqaNumberList;
    DqaStringListItem some(12206, other);
    EXPECT_TRUE(none.IsEqual(alsoNone));
    EXPECT_FALSE(none.IsEqual(some));
    EXPECT_FALSE(some.IsEqual(none));
    EXPECT_STREQ(none.GetValueText().GetStr(), "");
}

TEST_F(DqaItemsTest, ChoicesKeepSixteenBitsAndTakeTheirTextsFromTheResources)
{
    // Positions count from 0, so value 2 is the third of eight entries and 7 is the last.
    const DqaColumnKindItem kind(232, 2);
    EXPECT_EQ(kind.GetValueCount(), 8);
    EXPECT_STREQ(kind.GetValueText().GetStr(), "Number");
    EXPECT_STREQ(kind.GetValueTextByPos(7).GetStr(), "Object");
    EXPECT_STREQ(kind.GetValueTextByPos(8).GetStr(), "") << "past the last entry";
    EXPECT_EQ(DqaColumnOptionItem(249).GetValueCount(), 3);
    EXPECT_EQ(DqaColumnFormatItem(256).GetValueCount(), 5);
    EXPECT_EQ(kind.GetVersion(), 256);

    // 65535 lies far beyond the five entries, which shows that a stored value is neither clamped
    // nor checked against the entry count. It takes two bytes in the stream, and the stream must
    // be rewound before Create reads them back.
    const DqaColumnFormatItem wide(256, 65535);
    LuMemoryStream out(16, 16);
    wide.Store(out);
    EXPECT_EQ(out.Tell(), 2u);
    out.Seek(0);
    std::unique_ptr<FwItem> back(wide.Create(out, 256));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(wide));
    EXPECT_TRUE(back->IsOf(&FwEnumItem::CreateType));
    EXPECT_FALSE(back->IsEqual(DqaColumnKindItem(256, 65535))) << "another kind with the same value";
}

TEST_F(DqaItemsTest, StatusCopiesCarryTextOnlyForTheKindsThatShowIt)
{
    DqdbStatus engine;
    engine.SetError("42000", "SQL", 7, String("near FROM"));
    int calls = 0;
    struct Counter
    {
        // A pointer, because a local struct cannot use the enclosing function's local variables
        // directly.
        int* calls;
        LONG Changed(DqaStatus*)
        {
            ++*calls;
            return 0;
        }
    } counter{&calls};
    for (LONG kind : {DQA_STATUS_OK, DQA_STATUS_INFO, DQA_STATUS_ERROR, DQA_STATUS_ENGINE})
    {
        DqaStatus status;
        // The link is set before the first change so that both changes count: four kinds times two
        // sets gives the 8 expected below, and making the copy adds none.
        status.SetChangeLink(Link::Create<&Counter::Changed>(&counter));
        status.SetEngineError(kind, engine, DQA_TEXT_ENGINE_ERROR);
        const DqaStatus copy(status);
        const bool shows = kind == DQA_STATUS_INFO || kind == DQA_STATUS_ENGINE;
        EXPECT_STREQ(copy.GetText().GetStr(), shows ? "The database reported an error." : "") << kind;
        EXPECT_EQ(copy.GetEngineStatus().native, 7) << kind;
        // A plain Set also resets the engine status left by SetEngineError, back to DQDB_SUCCESS.
        status.Set(kind, 0);
        EXPECT_STREQ(status.GetText().GetStr(), "");
        EXPECT_EQ(status.GetEngineStatus().code, DQDB_SUCCESS);
        EXPECT_FALSE(status.HasEngineStatus());
    }
    EXPECT_EQ(calls, 8) << "every set calls the link, a text id of 0 as well";
}

TEST_F(DqaItemsTest, TheErrorDialogShowsTheEngineFieldsOnlyForInfoAndError)
{
    struct Case
    {
        LONG kind;
        LONG code;
        const char* text;
        const char* codeName;
        const char* state;
        const char* native;
        BOOL details;
    };
    // State and native number appear for DQDB_ERROR and DQDB_SUCCESS_WITH_INFO; the other codes
    // give an empty state and "0". The text depends on the status kind instead, so
    // DQA_STATUS_ERROR has none. Code 99 has no name and yields an empty one.
    const Case cases[] = {
        {DQA_STATUS_ENGINE, DQDB_ERROR, "The database reported an error.", "ERROR", "42000", "7", TRUE},
        {DQA_STATUS_INFO, DQDB_SUCCESS_WITH_INFO, "The database reported an error.", "SUCCESS_WITH_INFO",
         "42000", "7", TRUE},
        {DQA_STATUS_ERROR, DQDB_ERROR, "", "ERROR", "42000", "7", TRUE},
        {DQA_STATUS_ENGINE, DQDB_NO_DATA_FOUND, "The database reported an error.", "NO_DATA_FOUND", "", "0",
         FALSE},
        {DQA_STATUS_ENGINE, DQDB_STILL_EXECUTING, "The database reported an error.", "STILL_EXECUTING", "",
         "0", FALSE},
        {DQA_STATUS_ENGINE, 99, "The database reported an error.", "", "", "0", FALSE},
    };
    for (const Case& c : cases)
    {
        DqdbStatus engine;
        engine.SetError("42000", "SQL", 7, String("near FROM"));
        // Only the code is replaced. State 42000, native 7 and the message stay set in every row,
        // so blank fields result from the code and not from missing data.
        engine.code = c.code;
        DqaStatus status;
        status.SetEngineError(c.kind, engine, DQA_TEXT_ENGINE_ERROR);
        const DqaErrorTexts texts = GetDqaErrorTexts(status);
        EXPECT_STREQ(texts.m_text.GetStr(), c.text) << c.code;
        EXPECT_STREQ(texts.m_codeName.GetStr(), c.codeName) << c.code;
        EXPECT_STREQ(texts.m_state.GetStr(), c.state) << c.code;
        EXPECT_STREQ(texts.m_native.GetStr(), c.native) << c.code;
        EXPECT_EQ(texts.m_detailsEnabled, c.details) << c.code;
    }
    DqdbStatus quiet;
    quiet.SetError("HY000", "SQL", 1, String());
    DqaStatus status;
    status.SetEngineError(DQA_STATUS_ENGINE, quiet, DQA_TEXT_ENGINE_ERROR);
    EXPECT_FALSE(GetDqaErrorTexts(status).m_detailsEnabled) << "an empty message has no details";
    // Showing a status: kinds 20 and 21 show nothing, the others the dialog.
    status.Set(DQA_STATUS_INFO, DQA_TEXT_ENGINE_ERROR);
    ShowDqaStatus(status);
    EXPECT_TRUE(FwApp::Get().GetShownDialogs().empty());
    // Text id 0 leaves the status without text, but the dialog still opens.
    status.Set(DQA_STATUS_ERROR, 0);
    ShowDqaStatus(status);
    EXPECT_EQ(FwApp::Get().GetShownDialogs().size(), 1u);
}

TEST_F(DqaItemsTest, TheMessageArgumentTakesThePlaceOfTheFirstHash)
{
    // With two marks only the first is replaced, so "#a#b" becomes "Xa#b"; without a mark the
    // argument is dropped.
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"Source # is gone", "Source X is gone"}, {"#a#b", "Xa#b"}, {"no mark", "no mark"}, {"#", "X"}};
    for (const auto& c : cases)
        EXPECT_STREQ(SubstituteDqaArgument(String(c.text), String("X")).GetStr(), c.result) << c.text;
    DqaMessageBox box(nullptr, 15508, String("Files"));
    EXPECT_STREQ(box.GetMessText().GetStr(), "The data source Files could not be opened.");
}
