// The hidden credits window: typing "BRAVE" or "MARIGOLD" with Ctrl and Shift held opens a small
// window over the application window that scrolls a list of credit lines upwards and closes
// itself when they have gone; "BRAVE" first plays a tune on the speaker.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/app/KeyCode.h"
#include "gui/app/Timer.h"

// Sees every key the application accelerators are asked about; never takes one.
void CreditsKeyWatch(const KeyCode& key);

class CreditsDialog : public ModelessDialog
{
public:
    // Variant 1 for the first word, 0 for the second.
    CreditsDialog(Window* parent, BYTE variant);
    ~CreditsDialog() override;

    void Paint(const Rectangle& rect) override;
    void Move() override;
    BOOL Close() override;

    BYTE GetVariant() const { return m_variant; }
    // The open credits window, or null.
    static CreditsDialog* GetOpen();

private:
    LONG ScrollHdl(Timer* timer);
    void ApplyOrigin();

    Timer m_timer;
    BYTE m_variant;
    LONG m_origin = 0;     // vertical origin of the text, pixels
    LONG m_textBottom = 0; // bottom of the text as last painted, logical
};
