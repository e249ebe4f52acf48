// The library's recorded drawing: drawing and attribute actions in order, with the picture's
// preferred size and map mode. Stream form: "LUGDI", a header and one record per action.
#pragma once

#include "gui/base/GDIAction.h"
#include "gui/base/MapMode.h"
#include "gui/base/Palette.h"
#include "tools/containers/Fraction.h"
#include "tools/containers/MetaFile.h"
#include "tools/containers/Pair.h"

#include <memory>

class LuStream;
class OutputDevice;

// The OS/2 metafile a GDIMetaFile may carry instead of own actions; shared by copies.
struct SysMetaFileData
{
    USHORT refCount = 1;
    ULONG handle = 0;
    Rectangle bounds = Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY);
    ULONG mapUnit = 0;
};

inline constexpr USHORT GDI_METAFILE_VERSION = 200;
inline constexpr ULONG GDI_METAFILE_HEADER_SIZE = 42;

class GDIMetaFile : public MetaFile
{
public:
    GDIMetaFile();
    GDIMetaFile(const GDIMetaFile& other);
    GDIMetaFile& operator=(const GDIMetaFile& other);
    ~GDIMetaFile() override;

    void Clear();

    // Recording links this metafile in as the head of the device's chain of recording metafiles
    // and unlinks it when recording pauses or stops.
    void Linker(void* output, BOOL link) override;
    void Record(OutputDevice* device);

    // Plays from the current position up to end (at most the count).
    void Play(OutputDevice* device, ULONG end = CONTAINER_ENTRY_NOTFOUND);
    // Plays scaled into the rectangle at `position` of `size` (device logic units): the preferred
    // size maps onto it; a zero size plays nothing.
    void Play(OutputDevice* device, const Point& position, const Size& size,
              ULONG end = CONTAINER_ENTRY_NOTFOUND);
    using MetaFile::Play;
    // Records the device's present attributes into its recording chain; FALSE when this
    // metafile does not record.
    BOOL SaveStatus();

    // Appends to this metafile and every one after it in the recording chain; each further
    // metafile takes one more reference.
    void AddGDIAction(MetaAction* action);

    // Copy on write: the stored action when unshared and not forced, else a clone of count 1
    // (put in place of the stored one unless forced). Without a clone rule the stored action.
    MetaAction* GetActionForWrite(ULONG index, BOOL force);
    // A private clone the caller owns.
    MetaAction* CopyGDIAction(ULONG index) { return GetActionForWrite(index, TRUE); }

    void Move(LONG dx, LONG dy);
    void Scale(const Fraction& scaleX, const Fraction& scaleY);

    void SetPrefSize(const Size& size) { m_prefSize = size; }
    const Size& GetPrefSize() const { return m_prefSize; }
    void SetPrefMapMode(const MapMode& mapMode) { m_mapMode = mapMode; }
    const MapMode& GetPrefMapMode() const { return m_mapMode; }

    BOOL IsSysMetaFile() const { return m_sysMetaFile != nullptr; }
    SysMetaFileData* ImplGetSysMetaFile() const { return m_sysMetaFile; }
    // Clears the metafile and makes it carry the OS/2 metafile (a new record, empty bounds).
    void ImplSetSysMetaFile(ULONG handle);

    GDIMetaFile* ImplGetNext() const { return m_next; }
    GDIMetaFile* ImplGetPrev() const { return m_prev; }
    void ImplSetNext(GDIMetaFile* next) { m_next = next; }
    void ImplSetPrev(GDIMetaFile* prev) { m_prev = prev; }
    // The device's recording by this metafile is paused.
    BOOL ImplIsSuspendedOn(const OutputDevice* device) const
    {
        return IsRecord() && IsPause() && GetOutput() == device;
    }

    // Writes all records of `metaFile` and returns how many it wrote.
    static ULONG WriteActions(LuStream& stream, const GDIMetaFile& metaFile);

    friend LuStream& operator<<(LuStream& stream, const GDIMetaFile& metaFile);
    friend LuStream& operator>>(LuStream& stream, GDIMetaFile& metaFile);

private:
    void ReleaseSysMetaFile();
    // Enters this metafile in, or takes it off, the paused recorders of its device.
    void SetSuspendedOn(OutputDevice* device);

    std::shared_ptr<GDIMetaFile*> m_suspendSlot;

    GDIMetaFile* m_next = nullptr;
    GDIMetaFile* m_prev = nullptr;
    Size m_prefSize = Size(1, 1);
    MapMode m_mapMode;
    Palette m_palette = Palette(0);
    SysMetaFileData* m_sysMetaFile = nullptr;
};

// Scales v by num / den, multiplying in 64 bits and truncating toward zero; the result is cut to
// the 32-bit range. A zero denominator leaves v as it is.
LONG GDIScaleValue(LONG v, LONG num, LONG den);
