// Error code layout, dynamic error infos and the handler chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/error/ErrCode.h"
#include "tools/error/ErrorHandler.h"
#include "tools/error/ErrorInfo.h"
#include "tools/text/StdString.h"

namespace
{
using tools::Std;

// Every test starts with an empty ring, no handler, no context and no display.
class ErrorHandling : public ::testing::Test
{
protected:
    // EDcrData is shared by the whole process, so state is cleared on both sides of a test.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        EDcrData* data = EDcrData::GetData();
        // The destructor nulls the slot through UnRegisterDynamicErrorInfo, so no deleted pointer
        // stays in the ring.
        for (DynamicErrorInfo*& info : data->m_dynamic)
            delete info; // empties its slot
        // Restarting at index 1 makes the slot numbers in the tests predictable: the first info
        // gets slot 2.
        data->m_nextDynamic = 1;
        // The chains are just forgotten, not deleted, because the tests own their handlers and
        // contexts.
        data->m_firstHandler = nullptr;
        data->m_firstContext = nullptr;
        data->m_windowDisplay = nullptr;
        data->m_basicDisplay = nullptr;
        data->m_isWindowDisplay = 0;
    }
};

// Counts its destructions in an int of the test. That int must outlive the info, so a test whose
// infos are still in the ring calls Reset before it returns.
class TrackedInfo : public DynamicErrorInfo
{
public:
    TrackedInfo(ErrCode code, int* deleted) : DynamicErrorInfo(code, 0), m_deleted(deleted) {}
    ~TrackedInfo() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// Notes the codes it is asked about, which shows both whether a context was consulted and with
// which form of the code.
class RecordingContext : public ErrorContext
{
public:
    RecordingContext(Window* parent, const char* action) : ErrorContext(parent), m_action(action) {}
    BOOL GetString(ULONG code, String& action) override
    {
        codes.push_back(code);
        action = m_action;
        return TRUE;
    }
    std::vector<ULONG> codes;

private:
    const char* m_action;
};

// Describes one code and forwards the rest to older handlers, so the tests can see who was asked
// and who answered.
class FixedHandler : public ErrorHandler
{
public:
    FixedHandler(ErrCode handles, const char* text, USHORT flags = 0)
        : m_handles(handles), m_text(text), m_flags(flags)
    {
    }
    BOOL CreateString(const ErrorInfo* info, String& error, USHORT& flags) const override
    {
        // Noted before the decision, so forwarded codes are included.
        seen.push_back(info->GetErrorCode());
        if (info->GetErrorCode() != m_handles)
            return ForwCreateString(info, error, flags);
        error = m_text;
        // Zero means that this handler leaves the flags as they came.
        if (m_flags)
            flags = m_flags;
        return TRUE;
    }
    // Mutable because CreateString is const in the interface.
    mutable std::vector<ULONG> seen;

private:
    ErrCode m_handles;
    const char* m_text;
    USHORT m_flags;
};

// Holds std::string copies, because the String arguments belong to HandleError and end with it.
struct DisplayCall
{
    Window* parent;
    USHORT flags;
    std::string error, action;
};
// Global because the display functions are plain function pointers without a context argument.
// Reset does not empty it, so the tests clear it themselves.
std::vector<DisplayCall> g_calls;

USHORT WindowDisplay(Window* parent, USHORT flags, const String& error, const String& action)
{
    g_calls.push_back({parent, flags, Std(error), Std(action)});
    // An arbitrary value that shows HandleError passing on the window display's result.
    return 77;
}
void BasicDisplay(const String& error, const String& action)
{
    g_calls.push_back({nullptr, 0, Std(error), Std(action)});
}
} // namespace

TEST(ErrCode, Layout)
{
    // 0x20D splits into class 2 and number 0x0D = 13; 0x1019 below into class 0x10 = 16 and number
    // 0x19 = 25.
    EXPECT_EQ(ErrCodeNumber(ERRCODE_GENERAL), 13u);
    EXPECT_EQ(ErrCodeClass(ERRCODE_GENERAL), 2u);
    EXPECT_EQ(ErrCodeArea(ERRCODE_GENERAL), 0u);
    EXPECT_EQ(ErrCodeClass(ERRCODE_CANNOT_MAKE), 16u);
    EXPECT_EQ(ErrCodeNumber(ERRCODE_CANNOT_MAKE), 25u);
    // (15 << 8) | 21 = 0xF15.
    EXPECT_EQ(MakeErrCode(0, 15, 21), ERRCODE_BAD_FORMAT);
    // 0x1FFF sets all 13 area bits, so a mask or shift off by one bit would show.
    EXPECT_EQ(ErrCodeArea(MakeErrCode(0x1FFF, 0, 0)), 0x1FFFu);
    EXPECT_EQ(ErrCodeDynamicSlot(0x7C000000 | ERRCODE_GENERAL), 31u);
    EXPECT_TRUE(ErrCodeIsWarning(0x80000000 | ERRCODE_GENERAL));
    EXPECT_FALSE(ErrCodeIsWarning(ERRCODE_GENERAL));
}

TEST_F(ErrorHandling, TypeIdentity)
{
    auto* info = new StandardErrorInfo(0x302, 9, 0);
    EXPECT_TRUE(info->IsA(&StandardErrorInfo::CreateType));
    EXPECT_TRUE(info->IsA(&DynamicErrorInfo::CreateType));
    EXPECT_TRUE(info->IsA(&ErrorInfo::CreateType));
    EXPECT_FALSE(info->IsA(&StringErrorInfo::CreateType));
    EXPECT_EQ(info->Type(), &StandardErrorInfo::CreateType);
    // IsOf is static and needs no object, which matters here because MessageInfo cannot be
    // constructed.
    EXPECT_TRUE(MessageInfo::IsOf(&DynamicErrorInfo::CreateType));
    EXPECT_FALSE(ErrorInfo::IsOf(&DynamicErrorInfo::CreateType));
    delete info;
}

TEST_F(ErrorHandling, TheRingFillsSlotsOneToThirtyThenZeroAndReplacesTheOldest)
{
    int deleted[32] = {};
    std::vector<ULONG> codes;
    for (int i = 0; i < 31; ++i)
    {
        ErrCode plain = MakeErrCode(0, 2, ULONG(i + 1));
        auto* info = new TrackedInfo(plain, &deleted[i]);
        // The conversion operator yields the dynamic code, the value that travels in place of the
        // object.
        ULONG code = *info;
        codes.push_back(code);
        EXPECT_EQ(code & ~ERRCODE_DYNAMIC_MASK, plain);
        EXPECT_FALSE(ErrCodeIsWarning(code));
    }
    EXPECT_EQ(ErrCodeDynamicSlot(codes[0]), 2u); // slot index 1
    EXPECT_EQ(ErrCodeDynamicSlot(codes[29]), 31u);
    EXPECT_EQ(ErrCodeDynamicSlot(codes[30]), 1u); // slot index 0 after the wrap
    // 31 infos fill the ring exactly, so none has been pushed out yet.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(deleted[i], 0);

    auto* newest = new TrackedInfo(ERRCODE_GENERAL, &deleted[31]);
    EXPECT_EQ(deleted[0], 1); // pushed out of slot index 1
    EXPECT_EQ(ErrCodeDynamicSlot(ULONG(*newest)), 2u);
    // Slot 2 now holds the info for 0x20D, so the old code, built from 0x201, no longer matches
    // and comes back as a plain info.
    ErrorInfo* stale = ErrorInfo::GetErrorInfo(codes[0]);
    EXPECT_FALSE(stale->IsA(&DynamicErrorInfo::CreateType));
    EXPECT_EQ(stale->GetErrorCode(), MakeErrCode(0, 2, 1));
    delete stale;
    Reset(); // the infos still registered count into this test's counters
}

TEST_F(ErrorHandling, AnInfoHandedOutIsNeverDeletedByTheRing)
{
    int deleted = 0;
    ULONG code = *new TrackedInfo(0x302, &deleted);
    // Fetching takes the info out of the ring, so the test has to delete it.
    ErrorInfo* held = ErrorInfo::GetErrorInfo(code);
    ASSERT_TRUE(held->IsA(&DynamicErrorInfo::CreateType));
    int others[40] = {};
    // 40 infos go round the 31 slots more than once and reuse the slot that held had.
    for (int i = 0; i < 40; ++i)
        new TrackedInfo(0x507, &others[i]);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(held->GetErrorCode(), 0x302u);
    // The slot in held's code belongs to another info by now, and unregistering must leave that
    // one alone.
    delete held;
    EXPECT_EQ(deleted, 1);
    // Deletes the remaining infos while the others array they count into still exists.
    Reset();
}

TEST_F(ErrorHandling, SimpleHandlerDescribesEveryCode)
{
    SimpleErrorHandler handler;
    String text;
    USHORT flags = 5;
    ErrorInfo plain(ERRCODE_GENERAL);
    EXPECT_TRUE(handler.CreateString(&plain, text, flags));
    EXPECT_EQ(Std(text),
              "Id 525 only handled by SimpleErrorHandler\nErrorCode: 13\nErrorClass: 2\nErrorArea: 0");
    // The handler must not touch the flags, so the 5 set above survives.
    EXPECT_EQ(flags, 5);

    // Not deleted here: it stays registered, and the Reset in TearDown frees it through the ring.
    auto* standard = new StandardErrorInfo(0x302, 42, 0);
    ULONG dynamicCode = *standard;
    EXPECT_TRUE(handler.CreateString(standard, text, flags));
    // The Id is the plain code 0x302 = 770; the slot number shows only in the DId line.
    EXPECT_EQ(Std(text),
              "Id 770 only handled by SimpleErrorHandler\nErrorCode: 2\nErrorClass: 3\nErrorArea: 0\nDId " +
                  std::to_string(dynamicCode) + "\nXId 42");
}

TEST_F(ErrorHandling, HandleErrorAsksTheNewestHandlerFirstAndShowsTheTexts)
{
    FixedHandler older(0x302, "older");
    FixedHandler newer(0x507, "newer");
    // Only the outer context has a window and the inner one is newer, so action text and parent
    // must come from different contexts.
    RecordingContext outer(reinterpret_cast<Window*>(0x1000), "outer");
    RecordingContext inner(nullptr, "inner");
    // Comes after the handlers, whose first constructor installed the default display that this
    // replaces.
    ErrorHandler::RegisterDisplay(&WindowDisplay);
    g_calls.clear();

    EXPECT_EQ(ErrorHandler::HandleError(0x302), 77);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].error, "older"); // the newer one forwarded
    EXPECT_EQ(g_calls[0].action, "inner");
    EXPECT_EQ(g_calls[0].parent, reinterpret_cast<Window*>(0x1000));
    EXPECT_EQ(g_calls[0].flags, ERRCODE_DEFAULT_DIALOG_FLAGS);
    // Asked once: the older handler answered through the forward, which ended the loop.
    EXPECT_EQ(newer.seen, std::vector<ULONG>{0x302});
    EXPECT_EQ(inner.codes, std::vector<ULONG>{0x302});
    EXPECT_TRUE(outer.codes.empty());

    // The caller's 0x22 must replace the default 0x1001.
    ErrorHandler::HandleError(0x507, 0x22);
    EXPECT_EQ(g_calls[1].flags, 0x22);
    EXPECT_EQ(g_calls[1].error, "newer");
}

TEST_F(ErrorHandling, HandlerMayChangeTheDialogFlags)
{
    FixedHandler handler(0x302, "text", 0x0404);
    ErrorHandler::RegisterDisplay(&WindowDisplay);
    g_calls.clear();
    ErrorHandler::HandleError(0x302);
    EXPECT_EQ(g_calls.at(0).flags, 0x0404);
}

TEST_F(ErrorHandling, UndescribedCodeIsReportedAsCodeOneOnce)
{
    RecordingContext context(nullptr, "ctx");
    // With no handler at all, the context sees the code and then its replacement, and the
    // recursion stops at code 1.
    EXPECT_EQ(ErrorHandler::HandleError(0x302), 0);
    EXPECT_EQ(context.codes, (std::vector<ULONG>{0x302, ERRCODE_UNKNOWN}));

    FixedHandler handler(ERRCODE_UNKNOWN, "unknown");
    ErrorHandler::RegisterDisplay(&BasicDisplay);
    g_calls.clear();
    // The handler declines 0x302 and describes code 1, so one call with the replacement text
    // reaches the display.
    EXPECT_EQ(ErrorHandler::HandleError(0x302), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].error, "unknown");
}

TEST_F(ErrorHandling, NothingIsReportedForZeroAndAbort)
{
    RecordingContext context(nullptr, "ctx");
    SimpleErrorHandler handler;
    EXPECT_EQ(ErrorHandler::HandleError(0), 0);
    EXPECT_EQ(ErrorHandler::HandleError(ERRCODE_ABORT), 0);
    // The context is asked before the handlers, so an empty list shows that both codes were
    // dropped at the start.
    EXPECT_TRUE(context.codes.empty());
}

TEST_F(ErrorHandling, ADynamicCodeReportedTwiceIsThePlainCodeTheSecondTime)
{
    int deleted = 0;
    ULONG code = *new TrackedInfo(0x302, &deleted);
    std::vector<bool> dynamic;
    // A local class cannot use the test's local variables, so the vector is reached through a
    // pointer member.
    struct Probe : ErrorHandler
    {
        std::vector<bool>* dynamic;
        BOOL CreateString(const ErrorInfo* info, String& error, USHORT&) const override
        {
            dynamic->push_back(info->IsA(&DynamicErrorInfo::CreateType));
            error = "x";
            return TRUE;
        }
    } probe;
    probe.dynamic = &dynamic;
    ErrorHandler::HandleError(code);
    // HandleError took the info from the ring and deleted it after reporting, so the second report
    // finds an empty slot.
    EXPECT_EQ(deleted, 1);
    ErrorHandler::HandleError(code);
    EXPECT_EQ(dynamic, (std::vector<bool>{true, false}));
}

TEST_F(ErrorHandling, FirstHandlerRegistersTheDefaultDisplayAndTheLastRegistrationWins)
{
    EXPECT_EQ(EDcrData::GetData()->m_basicDisplay, nullptr);
    {
        SimpleErrorHandler handler;
        EXPECT_NE(EDcrData::GetData()->m_basicDisplay, nullptr);
        EXPECT_EQ(ErrorHandler::HandleError(0x302), 0); // the default display shows nothing
        ErrorHandler::RegisterDisplay(&WindowDisplay);
        ErrorHandler::RegisterDisplay(&BasicDisplay);
        g_calls.clear();
        // Returning 0 instead of 77, with one call recorded, shows that BasicDisplay replaced
        // WindowDisplay.
        EXPECT_EQ(ErrorHandler::HandleError(0x302), 0);
        EXPECT_EQ(g_calls.size(), 1u);
    }
    // Leaving the block destroyed the handler, which unlinked itself.
    EXPECT_EQ(EDcrData::GetData()->m_firstHandler, nullptr);
}

TEST_F(ErrorHandling, ContextsAndHandlersLeaveTheChainsOutOfOrder)
{
    auto* a = new RecordingContext(nullptr, "a");
    auto* b = new RecordingContext(nullptr, "b");
    auto* c = new RecordingContext(nullptr, "c");
    // Removes the middle, then the head, then the last context, so each kind of unlinking is
    // covered.
    delete b;
    EXPECT_EQ(ErrorContext::GetContext(), c);
    delete c;
    EXPECT_EQ(ErrorContext::GetContext(), a);
    delete a;
    EXPECT_EQ(ErrorContext::GetContext(), nullptr);

    auto* h1 = new FixedHandler(1, "1");
    auto* h2 = new FixedHandler(2, "2");
    auto* h3 = new FixedHandler(3, "3");
    delete h2;
    ErrorHandler::RegisterDisplay(&BasicDisplay);
    g_calls.clear();
    // h3 is asked first and forwards; reaching h1 shows that the chain was closed over the deleted
    // h2.
    ErrorHandler::HandleError(1);
    EXPECT_EQ(g_calls.at(0).error, "1");
    delete h1;
    delete h3;
}
