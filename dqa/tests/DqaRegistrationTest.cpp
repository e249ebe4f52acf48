/*
 * Checks what building a DqaObject enters into FwApp: interfaces with their slot arrays, document
 * factories, views and controller factories. Each test builds the object first and then looks
 * entries up by number, since the base SetUp has just reset FwApp. The tests follow the links
 * between the records, from slot to next slot, from interface to parent and from factory to views.
 * A changed slot table or registration has to be matched by the numbers written here.
 */
#include "dqa/DqaRegistration.h"
#include "dqa/DqaQueryDocVariants.h"
#include "dqa/DqaSlots.h"
#include "dqa/tests/DqaTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using DqaRegistrationTest = DqaTest;

TEST_F(DqaRegistrationTest, EveryInterfaceIsRegisteredWithAClosedRingOfSlots)
{
    auto object = std::make_unique<DqaObject>();
    FwApp& app = FwApp::Get();
    const struct
    {
        USHORT id;
        const char* name;
        USHORT slots;
        USHORT parent; // 1 the framework's document, 2 its view shell
    } cases[] = {{116, "DqaQueryDocSh", 17, 1},
                 {117, "DqaQcQueryDocSh", 1, 116},
                 {118, "DqaTpInsertQueryDocSh", 1, 116},
                 {119, "DqaTpMergeQueryDocSh", 1, 116},
                 {120, "DqaQueryGraphicDesignViewSh", 2, 2},
                 {121, "DqaQueryBrowseViewSh", 15, 2},
                 {122, "DqaBrowseColSelectShell", 1, 0},
                 {123, "DqaBrowseRowSelectShell", 1, 0},
                 {124, "DqaBrowseEditSelectShell", 2, 0}};
    for (const auto& c : cases)
    {
        const FwInterface* iface = app.GetInterface(c.id);
        ASSERT_NE(iface, nullptr) << c.id;
        EXPECT_STREQ(iface->GetClassName(), c.name);
        EXPECT_TRUE(iface->IsRegistered());
        // An assertion that ends the test, because the loops below index the slot array up to this
        // count.
        ASSERT_EQ(iface->GetSlotCount(), c.slots) << c.id;
        // An interface without a parent counts as 0, which is what the three select shells 122 to
        // 124 expect.
        EXPECT_EQ(iface->GetParent() ? iface->GetParent()->GetId() : 0, c.parent) << c.id;
        // Following m_next as many times as there are slots must lead back to the start, whichever
        // slot that is. With two slots the path is 0, 1, 0; a single slot must point to itself. A
        // null or stray link would break code that walks the ring.
        for (USHORT start = 0; start < c.slots; ++start)
        {
            const FwSlot* first = &iface->GetSlots()[start];
            const FwSlot* slot = first;
            for (USHORT step = 0; step < c.slots; ++step)
            {
                EXPECT_EQ(slot->m_mark, 0xFFFF);
                // The descriptors are compared by value with that of the first slot.
                EXPECT_EQ(slot->m_args, iface->GetSlots()[0].m_args) << "one descriptor per array";
                slot = slot->m_next;
            }
            EXPECT_EQ(slot, first) << c.id << " from " << start;
        }
    }
    EXPECT_EQ(g_dqaSlots116.m_args.m_type, &FwVoidItem::CreateType);
    EXPECT_STREQ(g_dqaSlots124.m_library.m_interfaceId, "1431536B-2C6E-101C-8e2c-00001b4cc712");
    EXPECT_EQ(app.GetInterface(117)->GetObjectBarId(), 15501);
    EXPECT_EQ(app.GetInterface(119)->GetObjectMenuId(), 15506);
    EXPECT_EQ(app.GetInterface(118)->GetObjectMenuSlot(), 5780);
    EXPECT_EQ(app.GetRegisteredSlots(), std::vector<USHORT>{12152});
    ASSERT_EQ(app.GetControllerFactories().size(), 3u);
    EXPECT_EQ(app.GetControllerFactories()[1].m_slotId, 12138);
}

TEST_F(DqaRegistrationTest, SlotRecordsKeepTheirFieldsAndArguments)
{
    // The host-side record keeps the 32-bit layout's field order with real pointers.
    EXPECT_LT(offsetof(FwSlot, m_flags), offsetof(FwSlot, m_mark));
    // Only the order of the fields is compared, not their offsets, because pointers wider than 32
    // bits move the later fields.
    EXPECT_LT(offsetof(FwSlot, m_exec), offsetof(FwSlot, m_state));
    EXPECT_LT(offsetof(FwSlot, m_argType), offsetof(FwSlot, m_name));
    EXPECT_LT(offsetof(FwSlot, m_none), offsetof(FwSlot, m_next));
    EXPECT_LT(offsetof(FwSlot, m_next), offsetof(FwSlot, m_args));
    EXPECT_EQ(sizeof(FwSlot::m_next), sizeof(void*));

    auto object = std::make_unique<DqaObject>();
    const FwInterface* doc = FwApp::Get().GetInterface(116);
    const FwSlot* select = doc->FindSlot(12138);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->m_argType, &FwStringItem::CreateType);
    EXPECT_EQ(select->m_flags, 0x243411u);
    EXPECT_STREQ(select->m_name, ".SelectTarget");
    EXPECT_STREQ(select->m_name2, ".SelectTarget");
    EXPECT_EQ(doc->FindSlot(5501)->m_argType, &FwVoidItem::CreateType);
    const FwSlot* unnamed = FwApp::Get().GetInterface(121)->FindSlot(12154);
    ASSERT_NE(unnamed, nullptr);
    // A slot without a name has null pointers here, not empty strings, so code that reads slot
    // names must test for null.
    EXPECT_EQ(unnamed->m_name, nullptr);
    EXPECT_EQ(unnamed->m_name2, nullptr);
    // Interface 117 has a single slot of its own, so this lookup has to go on to its parent, 116.
    EXPECT_NE(FwApp::Get().GetInterface(117)->FindSlot(5505), nullptr)
        << "a variant has the document's slots";
}

TEST_F(DqaRegistrationTest, ViewsBelongToTheVariantsAndFactoriesMakeBareDocuments)
{
    auto object = std::make_unique<DqaObject>();
    FwApp& app = FwApp::Get();
    // The plain document has no views of its own; the three variants below have two each, with 120
    // before 121.
    EXPECT_TRUE(app.GetDocFactory(116)->GetViews().empty());
    for (USHORT id : {USHORT(117), USHORT(118), USHORT(119)})
    {
        FwDocFactory* factory = app.GetDocFactory(id);
        ASSERT_NE(factory, nullptr);
        EXPECT_STREQ(factory->GetFilterName().GetStr(), "DQDOC3");
        ASSERT_EQ(factory->GetViews().size(), 2u) << id;
        EXPECT_EQ(factory->GetViews()[0]->GetViewId(), 120);
        EXPECT_EQ(factory->GetViews()[1]->GetViewId(), 121);
        EXPECT_EQ(factory->GetAppValue1(), app.GetFactoryValue1());
    }
    // Create hands over a new object that the caller must delete. The cast pointer below only
    // borrows it.
    std::unique_ptr<FwObjectShell> made(app.GetDocFactory(118)->Create(0));
    auto* insert = dynamic_cast<DqaTpInsertQueryDocSh*>(made.get());
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->GetOwner(), nullptr);
    EXPECT_EQ(insert->GetDatabase(), nullptr);
    // A document made by the factory has no owner to notify, and both notifications must cope with
    // that and return 0.
    EXPECT_EQ(insert->NotifyBeforeRun(nullptr), 0);
    EXPECT_EQ(insert->NotifyAfterRun(nullptr), 0);
    // IsOf accepts the class's own base type but not a sibling variant, although both derive from
    // the same document.
    EXPECT_TRUE(insert->IsOf(&DqaQueryDocSh::CreateType));
    EXPECT_FALSE(insert->IsOf(&DqaTpMergeQueryDocSh::CreateType));
    EXPECT_EQ(insert->GetInterface()->GetId(), 118);
    std::unique_ptr<FwObjectShell> plain(app.GetDocFactory(116)->Create(0));
    // The interface follows the factory that was asked: 118 for the insert variant above, 116 for
    // the plain document.
    EXPECT_EQ(plain->GetInterface()->GetId(), 116);
}
