// The parse tree of one SELECT statement: rule nodes with their children in source order, and
// leaves for names, keywords, operators, literals and punctuation.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <deque>
#include <vector>

enum DqdbNodeKind : LONG
{
    DQDB_NODE_RULE = 0,
    DQDB_NODE_NAME = 1, // identifier, quotes removed
    DQDB_NODE_KEYWORD = 2,
    DQDB_NODE_OPERATOR = 3,   // + - * / % ||
    DQDB_NODE_COMPARISON = 4, // = == <> != < <= > >=
    DQDB_NODE_PARAMETER = 5,  // ?
    DQDB_NODE_STRING = 6,     // text without its apostrophes, inner ones single again
    DQDB_NODE_INTEGER = 7,
    DQDB_NODE_APPROX = 8, // a number with a point or an exponent
    DQDB_NODE_PUNCT = 9   // ( ) , . * ;
};

class DqdbParseNode
{
public:
    // A rule node's rule id, a keyword leaf's keyword id, 0 for any other leaf.
    USHORT GetId() const { return m_id; }
    LONG GetKind() const { return m_kind; }
    const String& GetText() const { return m_text; }
    ULONG GetPosition() const { return m_position; } // offset of its first character
    ULONG GetEnd() const { return m_end; }           // offset after its last character
    ULONG Count() const { return static_cast<ULONG>(m_children.size()); }
    const DqdbParseNode* GetChild(ULONG index) const
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    const DqdbParseNode* GetParent() const { return m_parent; }
    bool IsRule() const { return m_kind == DQDB_NODE_RULE; }
    bool IsRule(USHORT ruleId) const { return m_kind == DQDB_NODE_RULE && m_id == ruleId; }
    bool IsToken(USHORT keywordId) const { return m_kind == DQDB_NODE_KEYWORD && m_id == keywordId; }
    bool IsPunct(char c) const { return m_kind == DQDB_NODE_PUNCT && m_text.Len() == 1 && m_text[0] == c; }

    // The first node in pre-order (this one, then the children depth first) with the id.
    const DqdbParseNode* Find(USHORT id) const;

private:
    friend class DqdbParseTree;
    friend class DqdbParserImpl;

    USHORT m_id = 0;
    LONG m_kind = DQDB_NODE_RULE;
    ULONG m_position = 0;
    ULONG m_end = 0;
    String m_text;
    const DqdbParseNode* m_parent = nullptr;
    std::vector<const DqdbParseNode*> m_children;
};

// Owns every node of one tree and the text it was read from.
class DqdbParseTree
{
public:
    const DqdbParseNode* GetRoot() const { return m_root; }
    const String& GetText() const { return m_text; }

private:
    friend class DqdbParserImpl;
    friend class DqdbParser;

    DqdbParseNode* NewNode()
    {
        m_nodes.emplace_back();
        return &m_nodes.back();
    }

    String m_text;
    const DqdbParseNode* m_root = nullptr;
    std::deque<DqdbParseNode> m_nodes; // stable addresses as nodes are added
};

// Walks a tree in pre-order: a node, then its children from the first, depth first.
class DqdbParseIterator
{
public:
    explicit DqdbParseIterator(const DqdbParseNode* root);
    // The next node, none after the last.
    const DqdbParseNode* Next();

private:
    std::vector<const DqdbParseNode*> m_stack;
};
