/*
 * Builds the plug-in's factories and shell interfaces and hands them to the framework's
 * application object. RegisterDqaWithFramework drives it all: the objects are owned by one static
 * registry, while the framework receives plain pointers to them. The order matters. Interface 116
 * has to be registered before 117 to 119, which fetch it by id as their parent, and the document
 * factories have to exist before the view factories are initialised, because the view init
 * functions look them up by id and skip those they do not find.
 */
#include "dqa/DqaRegistration.h"

#include "dqa/DqaBoxControl.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaQueryDocVariants.h"
#include "dqa/DqaQueryGraphicDesignViewSh.h"
#include "dqa/DqaSlots.h"
#include "dqa/host/fw/FwApp.h"

#include <memory>

namespace
{
// The records live as long as the plug-in: the framework keeps pointers to them.
struct Registry
{
    // Indexed by id minus 116: docs[0] holds factory 116 and docs[3] holds 119.
    std::unique_ptr<FwDocFactory> docs[4];
    // The same indexing carried on to the end: interfaces[4] and [5] belong to the views 120 and
    // 121, [6] to [8] to 122 to 124.
    std::unique_ptr<FwInterface> interfaces[9];
};

// A function static, so the registry is built on the first call and there is no dependence on the
// order in which other files' statics are set up.
Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// Creation function of factory 116 only; the three variants bring their own CreateDocument. The
// argument is ignored and the caller receives the new object.
FwObjectShell* CreateQueryDocSh(LONG)
{
    return new DqaQueryDocSh;
}

// Installed by MakeDocFactory as a callback, so the two application values are read when it runs
// and not when the factory object is made.
void InitDocFactory(FwDocFactory& factory)
{
    factory.SetAppValues(FwApp::Get().GetFactoryValue1(), FwApp::Get().GetFactoryValue2());
}

// A view factory's init attaches it to the factories 117 to 119.
void AttachToVariants(FwViewFactory& view)
{
    // Factory 116 is left out, so the base document gets no view from here. An id with no
    // registered factory is passed over silently.
    for (USHORT id = 117; id <= 119; ++id)
        if (FwDocFactory* factory = FwApp::Get().GetDocFactory(id))
            factory->AttachView(view);
}

// Reaches its own factory through the accessor, so it must not run from within the factory's
// constructor: the accessor's static would still be under construction. RegisterDqaWithFramework
// calls Init separately for this reason to hold.
void InitDesignView()
{
    AttachToVariants(GetDqaDesignViewFactory());
}

void InitBrowseView()
{
    AttachToVariants(GetDqaBrowseViewFactory());
}

// Gives the new factory to the slot, which stays its owner, and returns a plain pointer. Whatever
// the slot held before is destroyed by the assignment.
FwDocFactory* MakeDocFactory(std::unique_ptr<FwDocFactory>& slot, USHORT id, FwDocCreate create)
{
    // Starts out with empty names and id 0; Construct on the next line supplies the real id and
    // the creation function.
    slot = std::make_unique<FwDocFactory>(String(), String(), 0);
    slot->Construct(id, create, String("DQDOC3"));
    slot->SetInitFunc(&InitDocFactory);
    FwApp::Get().RegisterDocFactory(slot.get());
    // Comes last, when id, creation function, init function and registration are all in place.
    slot->Init();
    return slot.get();
}

// N is deduced from the block, so the slot count handed over cannot differ from the size of the
// table. The interface refers to the block's static array and id becomes both its own id and its
// key in the framework.
template <std::size_t N>
FwInterface* MakeInterface(std::unique_ptr<FwInterface>& slot, const char* name, USHORT titleId, USHORT id,
                           FwInterface* parent, DqaSlotBlock<N>& block)
{
    // Made anew at every registration: the parent belongs to the framework of the moment.
    slot = std::make_unique<FwInterface>(name, titleId, id, parent, 0, block.m_slots, block.Count());
    FwApp::Get().RegisterInterface(id, slot.get());
    return slot.get();
}

// Adds what only the variants have. For 117 this means object bar 15501 at position 1 and menu
// 15504 under slot 5780.
void FinishVariantInterface(FwInterface* iface, USHORT bar, USHORT menu)
{
    iface->AddObjectBar(1, bar, 0);
    iface->AddObjectMenu(5780, menu);
}
} // namespace

// Each call returns the same object, made on the first one; the init function relies on that to
// attach the very factory being initialised.
FwViewFactory& GetDqaDesignViewFactory()
{
    static FwViewFactory factory(&CreateDesignViewShell, &InitDesignView, 120, 15517);
    return factory;
}

FwViewFactory& GetDqaBrowseViewFactory()
{
    static FwViewFactory factory(&CreateBrowseViewShell, &InitBrowseView, 121, 15518);
    return factory;
}

void RegisterDqaWithFramework()
{
    FwApp& app = FwApp::Get();
    Registry& r = GetRegistry();

    MakeDocFactory(r.docs[0], 116, &CreateQueryDocSh);
    // The parent is the framework's own object shell interface; the result in turn becomes the
    // parent of 117 to 119.
    FwInterface* base =
        MakeInterface(r.interfaces[0], "DqaQueryDocSh", 0, 116, app.GetObjectShellInterface(), g_dqaSlots116);
    base->FinishRegistration();

    // One row per variant: id, interface name, creation function, object bar, menu.
    const struct
    {
        USHORT id;
        const char* name;
        FwDocCreate create;
        USHORT bar;
        USHORT menu;
    } variants[] = {{117, "DqaQcQueryDocSh", &DqaQcQueryDocSh::CreateDocument, 15501, 15504},
                    {118, "DqaTpInsertQueryDocSh", &DqaTpInsertQueryDocSh::CreateDocument, 15502, 15505},
                    {119, "DqaTpMergeQueryDocSh", &DqaTpMergeQueryDocSh::CreateDocument, 15503, 15506}};
    // Must keep the order of the rows above, as both are read with the same index: i = 1 joins id
    // 118 with g_dqaSlots118, docs[2] and interfaces[2].
    DqaSlotBlock<1>* variantSlots[] = {&g_dqaSlots117, &g_dqaSlots118, &g_dqaSlots119};
    for (int i = 0; i < 3; ++i)
    {
        MakeDocFactory(r.docs[1 + i], variants[i].id, variants[i].create);
        FwInterface* iface = MakeInterface(r.interfaces[1 + i], variants[i].name, 15514, variants[i].id,
                                           app.GetInterface(116), *variantSlots[i]);
        FinishVariantInterface(iface, variants[i].bar, variants[i].menu);
        iface->FinishRegistration();
    }

    // Only now, after the loop, can the init function find the document factories 117 to 119.
    GetDqaDesignViewFactory().Init();
    MakeInterface(r.interfaces[4], "DqaQueryGraphicDesignViewSh", 0, 120, app.GetViewShellInterface(),
                  g_dqaSlots120)
        ->FinishRegistration();
    GetDqaBrowseViewFactory().Init();
    MakeInterface(r.interfaces[5], "DqaQueryBrowseViewSh", 0, 121, app.GetViewShellInterface(), g_dqaSlots121)
        ->FinishRegistration();
    // The three selection shells have no parent interface, so what they offer comes from their own
    // tables.
    MakeInterface(r.interfaces[6], "DqaBrowseColSelectShell", 0, 122, nullptr, g_dqaSlots122)
        ->FinishRegistration();
    MakeInterface(r.interfaces[7], "DqaBrowseRowSelectShell", 0, 123, nullptr, g_dqaSlots123)
        ->FinishRegistration();
    MakeInterface(r.interfaces[8], "DqaBrowseEditSelectShell", 0, 124, nullptr, g_dqaSlots124)
        ->FinishRegistration();

    // These three slots carry FwStringItem in the table of interface 116 as well; the item type
    // given here has to match it.
    for (USHORT slot : {USHORT(12139), USHORT(12138), USHORT(12149)})
        app.RegisterControllerFactory({&CreateDqaBoxControl, &FwStringItem::CreateType, slot});
    app.RegisterSlot(12152);
}
