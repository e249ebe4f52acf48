// Nodes with a text, a model sorting by it, and a view recording what it is told, for the tests.
#pragma once

#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/LboxView.h"

#include <map>
#include <string>
#include <vector>

namespace lboxtest
{

// The text sorts; the tag tells equal texts apart.
struct TextNode : LboxNode
{
    explicit TextNode(std::string text = {}, int tag = 0) : m_text(std::move(text)), m_tag(tag) {}
    void CopyFrom(const LboxNode& source) override
    {
        LboxNode::CopyFrom(source);
        const auto& other = static_cast<const TextNode&>(source);
        m_text = other.m_text;
        m_tag = other.m_tag;
    }
    std::string m_text;
    int m_tag;
};

inline LONG CompareTexts(void*, void* arg)
{
    auto* nodes = static_cast<LboxCompareNodes*>(arg);
    const int r = static_cast<TextNode*>(nodes->m_first)
                      ->m_text.compare(static_cast<TextNode*>(nodes->m_second)->m_text);
    return r == 0 ? LBOXCOMPARE_EQUAL : r < 0 ? LBOXCOMPARE_LESS : LBOXCOMPARE_GREATER;
}

struct TextModel : LboxModel
{
    TextModel() { SetCompareHdl(Link(nullptr, &CompareTexts)); }
    LboxNode* CreateNode() override { return new TextNode; }
};

inline const std::string& Text(const LboxNode* node)
{
    return static_cast<const TextNode*>(node)->m_text;
}

// "text" or "text#tag" per entry in depth-first order, children in brackets.
inline std::string Shape(const LboxModel& model, const LboxNode* parent = nullptr)
{
    std::string out;
    for (LboxNode* n = model.FirstChild(const_cast<LboxNode*>(parent)); n; n = model.NextSibling(n))
    {
        if (!out.empty())
            out += ' ';
        const auto* t = static_cast<const TextNode*>(n);
        out += t->m_text;
        if (t->m_tag)
            out += '#' + std::to_string(t->m_tag);
        if (n->HasChildren())
            out += '[' + Shape(model, n) + ']';
    }
    return out;
}

// Every notification as "code entry entry2 pos count", entries by their text ("root", "-" for
// null), count = the model's entry count then.
struct RecordingView : LboxView
{
    void Notify(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos) override
    {
        if (code == LBOX_REMOVING)
            m_removing = Name(entry);
        LboxView::Notify(code, entry, entry2, pos);
        // A removed entry is already deleted when its removal is told.
        std::string line = std::to_string(code) + ' ' + (code == LBOX_REMOVED ? m_removing : Name(entry)) +
                           ' ' + Name(entry2) + ' ';
        line += pos == LBOX_APPEND ? std::string("end") : std::to_string(pos);
        line += ' ' + std::to_string(GetModel() ? GetModel()->GetEntryCount() : 0);
        m_log.push_back(line);
    }
    std::string Name(const LboxNode* node) const
    {
        if (!node)
            return "-";
        if (GetModel() && node == GetModel()->GetRoot())
            return "root";
        return Text(node);
    }
    std::vector<std::string> m_log;
    std::string m_removing;
};

} // namespace lboxtest
