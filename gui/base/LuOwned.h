// Owning slots of the library's state for objects whose classes live above this floor (or whose
// headers need the state): each overload is defined in the file of its class, so the record owns
// and frees them without seeing them. The library is one binary, so every overload links.
#pragma once

#include <memory>

class AppAccelList;
class IdleScheduler;
class MenuAccelTable;
class MenuBar;
class NotifyList;
class Timer;
class TimerManager;
struct DragStore;
struct MciModule;
struct PrinterQueueEntry;

struct LuDeleter
{
    void operator()(AppAccelList* p) const;
    void operator()(IdleScheduler* p) const;
    void operator()(MenuAccelTable* p) const;
    void operator()(MenuBar* p) const;
    void operator()(NotifyList* p) const;
    void operator()(Timer* p) const;
    void operator()(TimerManager* p) const;
    void operator()(DragStore* p) const;
    void operator()(MciModule* p) const;
    void operator()(PrinterQueueEntry* p) const; // the whole chain from p
};

template <class T> using LuOwned = std::unique_ptr<T, LuDeleter>;
