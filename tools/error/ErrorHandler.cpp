/*
 * Turns an error code into two texts and hands them to the registered display function. Handlers
 * and contexts link themselves into lists in the shared EDcrData when constructed and unlink when
 * destroyed, newest first, so the innermost scope is asked first. HandleError fetches the info for
 * the code, takes the action text and parent window from the contexts, and asks the handlers in
 * turn for the error text. The same EDcrData holds the ring of dynamic infos, which owns them
 * until they are fetched or pushed out.
 */
#include "tools/error/ErrorHandler.h"

#include "tools/error/Debug.h"
#include "tools/memory/AppData.h"

namespace
{
// Slot numbers 1 to 31 fill the five bits 26-30, with 0 kept for plain codes; the value must match
// the size of m_dynamic.
constexpr USHORT DYNAMIC_SLOTS = 31;
constexpr USHORT ERROR_DATA_SLOT = 4;

// The default simple display: the composed text goes to the debug output, which shows nothing.
void DefaultBasicDisplay(const String& error, const String& action)
{
    String text("Aktion: ");
    text += action;
    text += " Fehler: ";
    text += error;
    DbgOut(text.GetStr(), 0, nullptr, 0);
}
} // namespace

EDcrData* EDcrData::GetData()
{
    // GetAppData gives the address of the slot, so the object stored through it is found again by
    // later calls.
    void** slot = GetAppData(ERROR_DATA_SLOT);
    if (!*slot)
        *slot = new EDcrData;
    return static_cast<EDcrData*>(*slot);
}

void EDcrData::RegisterDynamicErrorInfo(DynamicErrorInfo* info)
{
    EDcrData* data = GetData();
    USHORT index = data->m_nextDynamic;
    // The slot number is the index plus one, because 0 marks a plain code. Code 0x302 at index 1
    // becomes 0x08000302.
    info->m_data->dynamicCode =
        (info->GetErrorCode() & ~ERRCODE_DYNAMIC_MASK) | (ULONG(index + 1) << ERRCODE_DYNAMIC_SHIFT);
    // The destructor of the older info empties the slot.
    if (data->m_dynamic[index])
        delete data->m_dynamic[index];
    data->m_dynamic[index] = info;
    data->m_nextDynamic = static_cast<USHORT>(index + 1 == DYNAMIC_SLOTS ? 0 : index + 1);
}

void EDcrData::UnRegisterDynamicErrorInfo(DynamicErrorInfo* info)
{
    ULONG slot = ErrCodeDynamicSlot(info->m_data->dynamicCode);
    // The dynamic code is 0 until registration, so such an info has no slot to give back.
    if (slot == 0)
        return;
    EDcrData* data = GetData();
    // An info that was handed out has left its slot, and a newer one may sit there by now; the
    // comparison keeps that one registered.
    if (data->m_dynamic[slot - 1] == info)
        data->m_dynamic[slot - 1] = nullptr;
}

ErrorContext::ErrorContext(Window* parent) : m_parent(parent)
{
    EDcrData* data = EDcrData::GetData();
    m_next = data->m_firstContext;
    data->m_firstContext = this;
}

ErrorContext::~ErrorContext()
{
    // The walk holds the address of the link rather than the node, so the head and later nodes are
    // unlinked alike, in whatever order contexts are destroyed.
    ErrorContext** link = &EDcrData::GetData()->m_firstContext;
    while (*link && *link != this)
        link = &(*link)->m_next;
    if (*link)
        *link = m_next;
}

ErrorContext* ErrorContext::GetContext()
{
    return EDcrData::GetData()->m_firstContext;
}

ErrorHandler::ErrorHandler()
{
    EDcrData* data = EDcrData::GetData();
    m_next = data->m_firstHandler;
    data->m_firstHandler = this;
    // The default is installed only while no display is set, so one registered earlier survives
    // further handlers.
    if (!data->m_windowDisplay && !data->m_basicDisplay)
        RegisterDisplay(&DefaultBasicDisplay);
}

ErrorHandler::~ErrorHandler()
{
    ErrorHandler** link = &EDcrData::GetData()->m_firstHandler;
    while (*link && *link != this)
        link = &(*link)->m_next;
    if (*link)
        *link = m_next;
}

void ErrorHandler::RegisterDisplay(WindowDisplayErrorFunc display)
{
    EDcrData* data = EDcrData::GetData();
    data->m_windowDisplay = display;
    data->m_basicDisplay = nullptr;
    data->m_isWindowDisplay = 1;
}

void ErrorHandler::RegisterDisplay(BasicDisplayErrorFunc display)
{
    EDcrData* data = EDcrData::GetData();
    data->m_basicDisplay = display;
    data->m_windowDisplay = nullptr;
    data->m_isWindowDisplay = 0;
}

BOOL ErrorHandler::ForwCreateString(const ErrorInfo* info, String& error, USHORT& flags) const
{
    // Starts behind this handler; starting at the head would call it again and recurse without
    // end.
    for (const ErrorHandler* handler = m_next; handler; handler = handler->m_next)
        if (handler->CreateString(info, error, flags))
            return TRUE;
    return FALSE;
}

USHORT ErrorHandler::HandleError(ULONG code, USHORT flags)
{
    if (code == 0 || code == ERRCODE_ABORT)
        return 0;
    EDcrData* data = EDcrData::GetData();
    // From here the info belongs to this function, whether new or taken from the ring, and both
    // ways out delete it.
    ErrorInfo* info = ErrorInfo::GetErrorInfo(code);

    String action;
    // Only the newest context supplies the action text, and it gets the info's own code without
    // the dynamic slot number.
    if (data->m_firstContext)
        data->m_firstContext->GetString(info->GetErrorCode(), action);
    Window* parent = nullptr;
    // The parent is the nearest window in the chain, so it can come from an older context than the
    // action text.
    for (ErrorContext* context = data->m_firstContext; context; context = context->m_next)
        if (context->m_parent)
        {
            parent = context->m_parent;
            break;
        }

    USHORT dialogFlags = ERRCODE_DEFAULT_DIALOG_FLAGS;
    String error;
    bool described = false;
    // Handlers may change dialogFlags while describing; the loop stops at the first that succeeds.
    for (ErrorHandler* handler = data->m_firstHandler; handler && !described; handler = handler->m_next)
        described = handler->CreateString(info, error, dialogFlags) != FALSE;

    if (described)
    {
        delete info;
        if (data->m_isWindowDisplay && data->m_windowDisplay)
        {
            // Flags given by the caller override the handler's; 0xFFFF is the value that means
            // "keep them".
            if (flags != ERRCODE_KEEP_DIALOG_FLAGS)
                dialogFlags = flags;
            return data->m_windowDisplay(parent, dialogFlags, error, action);
        }
        if (data->m_basicDisplay)
            data->m_basicDisplay(error, action);
        return 0;
    }

    // Code 1 itself is never replaced, so the recursion ends there.
    if (info->GetErrorCode() != ERRCODE_UNKNOWN)
        HandleError(ERRCODE_UNKNOWN, ERRCODE_KEEP_DIALOG_FLAGS);
    delete info;
    return 0;
}

SimpleErrorHandler::SimpleErrorHandler() = default;

// Succeeds for whatever code it gets and leaves the flags alone, so handlers older than this one
// are not reached through HandleError.
BOOL SimpleErrorHandler::CreateString(const ErrorInfo* info, String& error, USHORT&) const
{
    ErrCode code = info->GetErrorCode();
    String text("Id ");
    text += ULONG(code);
    text += " only handled by SimpleErrorHandler";
    text += "\nErrorCode: ";
    text += ULONG(ErrCodeNumber(code));
    text += "\nErrorClass: ";
    text += ULONG(ErrCodeClass(code));
    text += "\nErrorArea: ";
    // Bits 13 to 29, as the handler has always shown them.
    text += ULONG((code >> ERRCODE_AREA_SHIFT) & 0x1FFFF);
    // The type test must precede the static_cast. A StandardErrorInfo passes this test and the
    // next, so it gets both extra lines.
    if (info->IsA(&DynamicErrorInfo::CreateType))
    {
        text += "\nDId ";
        text += ULONG(*static_cast<const DynamicErrorInfo*>(info));
    }
    if (info->IsA(&StandardErrorInfo::CreateType))
    {
        text += "\nXId ";
        text += ULONG(static_cast<const StandardErrorInfo*>(info)->GetExtraCode());
    }
    error = text;
    return TRUE;
}
