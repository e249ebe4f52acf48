// The tool-bar boxes in a tool box, fed by their controllers through the frame's bindings: off
// without a query document, filled from the document with one, and a choice sent back as the
// slot the document carries out.
#include "dqa/DqaBoxControl.h"
#include "dqa/DqaSourceListBox.h"
#include "dqa/DqaTableBox.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/KeyEvent.h"
#include "gui/controls/ToolBox.h"

#include <memory>
#include <vector>

namespace
{
class BoxControl : public DqaTest
{
protected:
    void SetUp() override
    {
        DqaTest::SetUp();
        for (const char* source : {"Files", "Address"})
        {
            StoreDbfSource(source, source);
            String error;
            for (const char* table : {"/ADR.DBF", "/ORD.DBF"})
                ASSERT_TRUE(DqdbDbfFile::Create(MakeFolder(source) + table, {{String("NAME"), 'C', 8, 0, 0}},
                                                false, error));
        }
        m_object = std::make_unique<DqaObject>();
    }
    void TearDown() override
    {
        m_controllers.clear();
        m_toolBox.reset();
        m_bindings.reset();
        m_object.reset();
        DqaTest::TearDown();
    }
    void OpenDocument()
    {
        const String files("Files");
        const String sql("SELECT * FROM ADR");
        ASSERT_TRUE(m_object->ShowDataSource(nullptr, 0, 3, FALSE, &files, &sql, 0));
        m_document = m_object->GetQueryDocument();
        m_frame = m_object->GetQueryFrame();
        FwApp::Get().SetCurrentShell(m_document);
        FwApp::Get().SetCurrentFrame(m_frame);
    }
    // The three controllers as the framework makes them, their boxes in one tool box.
    void MakeBoxes(FwDispatcher& dispatcher)
    {
        m_bindings = std::make_unique<FwBindings>(dispatcher);
        MakeAppWindow();
        m_toolBox = std::make_unique<ToolBox>(m_appWindow.get());
        USHORT id = 1;
        for (const FwControllerFactory& factory : FwApp::Get().GetControllerFactories())
        {
            m_controllers.emplace_back(factory.m_create(factory.m_slotId, id, *m_bindings));
            ASSERT_NE(m_controllers.back(), nullptr) << factory.m_slotId;
            m_toolBox->InsertWindow(id++, m_controllers.back()->CreateItemWindow(m_toolBox.get()));
        }
        m_bindings->InvalidateAll();
        m_bindings->Update();
    }
    template <class Box> Box* Find() const
    {
        for (const auto& controller : m_controllers)
            if (auto* box = dynamic_cast<Box*>(m_toolBox->GetItemWindow(controller->GetId())))
                return box;
        return nullptr;
    }

    std::unique_ptr<DqaObject> m_object;
    DqaQueryDocSh* m_document = nullptr;
    FwViewFrame* m_frame = nullptr;
    FwDispatcher m_none;   // a frame's dispatcher with nothing on it
    FwDispatcher m_writer; // a target's
    std::unique_ptr<FwBindings> m_bindings;
    std::unique_ptr<ToolBox> m_toolBox;
    std::vector<std::unique_ptr<FwController>> m_controllers;
};

TEST_F(BoxControl, WithoutAQueryDocumentEveryBoxIsOffAndSendsNothing)
{
    ASSERT_EQ(FwApp::Get().GetControllerFactories().size(), 3u);
    MakeBoxes(m_none);
    auto* table = Find<DqaTableBox>();
    auto* target = Find<DqaTargetBox>();
    auto* database = Find<DqaDatabaseBox>();
    ASSERT_TRUE(table && target && database);
    for (Window* box :
         {static_cast<Window*>(table), static_cast<Window*>(target), static_cast<Window*>(database)})
        EXPECT_FALSE(box->IsEnabled());
    table->SetText(String("ORD"));
    table->Select();
    database->Select();
    EXPECT_FALSE(table->IsEnabled());
    EXPECT_EQ(FwApp::Get().GetDispatcher(), nullptr);
}

TEST_F(BoxControl, BoxesFollowTheDocumentAndSendTheChoiceBack)
{
    OpenDocument();
    ASSERT_TRUE(m_object->AddTarget(String("writer"), &m_writer));
    MakeBoxes(m_frame->GetDispatcher());
    auto* table = Find<DqaTableBox>();
    auto* target = Find<DqaTargetBox>();
    auto* database = Find<DqaDatabaseBox>();
    ASSERT_TRUE(table && target && database);
    EXPECT_TRUE(table->IsEnabled());
    EXPECT_EQ(table->GetEntryCount(), 2);
    EXPECT_STREQ(table->GetText().GetStr(), m_document->GetTableName().GetStr());
    EXPECT_STREQ(database->GetSelectEntry().GetStr(), "Files");
    // The address book is listed under its title.
    EXPECT_NE(database->GetEntryPos(String("Address Book")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(database->GetEntryPos(String("Address")), LISTBOX_ENTRY_NOTFOUND);
    // A target box that never had the focus selects nothing after a refill.
    m_document->Broadcast(FwHint(DQA_HINT_TARGETS));
    EXPECT_EQ(target->GetSelectEntryCount(), 0);
    EXPECT_EQ(target->GetEntryCount(), 1);

    // Escape after typing brings back the text of the focus; Return sends the table.
    table->SetText(String("ADR"));
    table->GetFocus();
    table->SetText(String("nonsense"));
    table->KeyInput(KeyEvent(0, KeyCode(KEY_ESCAPE)));
    EXPECT_STREQ(table->GetText().GetStr(), "ADR");
    table->SetText(String("ORD"));
    table->KeyInput(KeyEvent(0, KeyCode(KEY_RETURN)));
    EXPECT_STREQ(m_document->GetSqlText().GetStr(), "SELECT * FROM \"ORD\"");
    m_bindings->Update();
    EXPECT_STREQ(table->GetText().GetStr(), "ORD");

    // Choosing the address book sends its title, which the document takes for the address book
    // (and names it by).
    const DqdbDatabase* before = m_document->GetDatabase();
    database->SelectEntry(String("Address Book"));
    database->Select();
    EXPECT_STREQ(m_document->GetDataSourceName().GetStr(), "Address Book");
    EXPECT_NE(m_document->GetDatabase(), before);
    m_bindings->InvalidateAll();
    m_bindings->Update();
    EXPECT_STREQ(database->GetSelectEntry().GetStr(), "Address Book");
}
} // namespace
