/*
 * Exercises loading XML into a tree of nodes and finding elements and attributes by path. The
 * fixture parses one fixed document before each test that uses it, and those tests only read from
 * the shared root. Path steps are split at slashes or backslashes and may carry a condition after
 * a question mark; in an attribute lookup the last question mark names the attribute to fetch. The
 * other tests build their own nodes to cover refused input and very deep trees.
 */
#include "app/xml_node.h"

#include <gtest/gtest.h>

namespace {

const char kDocument[] = R"XML(<?xml version="1.0"?>
<map>
  <presets>
    <preset name="MP4" kind="video"><file extension="mp4"/><video codec="libx264"/></preset>
    <preset name="OGV (OGG Theora)"><file extension="ogv"/><video codec="libtheora" have="TRUE"/></preset>
    <preset name="MP4" kind="duplicate"/>
    <preset name="a/b"/>
  </presets>
  <note>first <![CDATA[second]]> third<!-- dropped --></note>
  <flags yes="yes" one="1" mixed="True"/>
  <text>exact</text>
</map>)XML";

class XmlNodeTest : public ::testing::Test {
protected:
    // A failed fatal assertion in SetUp makes googletest skip the test body, so no test searches a
    // tree that was not loaded.
    void SetUp() override { ASSERT_TRUE(root.LoadXmlTreeUtf8(kDocument)); }
    std::wstring Kind(const std::wstring& path) {
        std::wstring kind;
        const XmlNode* n = root.FindPath(path);
        if (!n || !n->GetAttribute(L"kind", kind)) return L"<none>";
        return kind;
    }
    XmlNode root;
};

}  // namespace

TEST_F(XmlNodeTest, CopiesElementsAttributesAndText) {
    EXPECT_EQ(root.Name(), L"map");
    const XmlNode* note = root.FindPath(L"note");
    ASSERT_NE(note, nullptr);
    // CDATA joins the character data around it and the comment adds nothing, so the three pieces
    // come out as one string with their own blanks.
    EXPECT_EQ(note->Text(), L"first second third");
    const XmlNode* preset = root.FindPath(L"presets/preset");
    ASSERT_NE(preset, nullptr);
    ASSERT_EQ(preset->Attributes().size(), 2u);
    EXPECT_EQ(preset->Attributes()[1].first, L"kind");
}

TEST_F(XmlNodeTest, PathSteps) {
    struct Case {
        std::wstring path;
        bool found;
    };
    const Case cases[] = {
        {L"presets\\preset?name=OGV (OGG Theora)\\video", true},
        {L"presets/preset?name=MP4/file?extension", true},
        {L"presets/preset?name=MP4/file?extension=", true},
        {L"presets/preset?name=MP4/file?extension=mkv", false},
        {L"presets//preset", true},             // empty steps are skipped
        {L"presets/preset?name=a/b", false},    // "/" in a value splits the step
        {L"presets/preset?name?kind", false},   // two "?"
        {L"presets/preset=x?name", false},      // "=" before "?"
        {L"presets/preset?name=MP4=x", false},  // two "="
        {L"text?=exact", true},
        {L"text?=other", false},
        {L"presets/?kind=video", true},  // empty element name accepts any child
        {L"Presets", false},             // case-sensitive
        {L"", true},                     // no steps: the node itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.FindPath(c.path) != nullptr, c.found)
            << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(root.FindPath(L""), &root);
    EXPECT_EQ(Kind(L"presets/preset?name=MP4"), L"video");  // the first of two equal matches wins
}

TEST_F(XmlNodeTest, Attributes) {
    std::string extension;
    const XmlNode* preset = root.FindPath(L"presets/preset?name=MP4");
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->GetUtf8Attribute(L"file?extension", extension));
    EXPECT_EQ(extension, "mp4");
    std::wstring name = L"untouched";
    EXPECT_TRUE(preset->GetAttribute(L"name", name));
    EXPECT_EQ(name, L"MP4");
    // Two failing lookups receive this variable and neither may change it; the check after them
    // would catch a write by either one.
    std::wstring missing = L"untouched";
    EXPECT_FALSE(preset->GetAttribute(L"video?missing", missing));
    EXPECT_FALSE(root.GetAttribute(L"name", missing));  // no "?": never descends
    EXPECT_EQ(missing, L"untouched");

    struct Case {
        std::wstring path;
        bool value;
    };
    for (const Case& c :
         {Case{L"flags?yes", false}, Case{L"flags?one", false}, Case{L"flags?mixed", true},
          Case{L"presets/preset?name=OGV (OGG Theora)/video?have", true}}) {
        // Starts as the opposite of the expected result, so a call that returned true without
        // storing anything would fail the next check. "yes" and "1" must store false, "True" and
        // "TRUE" must store true.
        bool value = !c.value;
        EXPECT_TRUE(root.GetBoolAttribute(c.path, value));
        EXPECT_EQ(value, c.value);
    }
}

TEST(XmlNode, RefusesBrokenDocuments) {
    XmlNode node;
    EXPECT_FALSE(node.LoadXmlTreeUtf8("<a><b></a>"));
    EXPECT_FALSE(node.LoadXmlTreeUtf8(""));
    EXPECT_FALSE(node.LoadXmlTree(L"not xml"));
    EXPECT_TRUE(node.LoadXmlTree(L"<r a=\"\u00E9\"/>"));
    std::wstring a;
    EXPECT_TRUE(node.GetAttribute(L"a", a));
    EXPECT_EQ(a, L"\u00E9");
}

TEST(XmlNode, DeeplyNestedDocumentsAreCopiedAndFreedWithoutRunningOutOfStack) {
    constexpr int kDepth = 100000;
    std::string document;
    // Level i carries d="i", so the innermost element has d="99999" and lies 99999 steps below the
    // root.
    for (int i = 0; i < kDepth; ++i) document += "<n d=\"" + std::to_string(i) + "\">";
    document += "deepest";
    for (int i = 0; i < kDepth; ++i) document += "</n>";

    auto deepest = [](const XmlNode& root) {
        // Walks by loop rather than by recursion, as 100000 nested calls could use up the stack in
        // the test itself.
        const XmlNode* node = &root;
        int depth = 0;
        while (!node->Children().empty()) {
            node = &node->Children().front();
            ++depth;
        }
        std::wstring d;
        EXPECT_TRUE(node->GetAttribute(L"d", d));
        EXPECT_EQ(d, std::to_wstring(kDepth - 1));
        EXPECT_EQ(node->Text(), L"deepest");
        return depth;
    };
    {
        XmlNode loaded;
        ASSERT_TRUE(loaded.LoadXmlTreeUtf8(document));
        EXPECT_EQ(deepest(loaded), kDepth - 1);
        XmlNode copy(loaded);
        EXPECT_EQ(deepest(copy), kDepth - 1);
        XmlNode assigned;
        // The target already holds a tree, so the assignment has to replace it; a leftover child x
        // would end the walk at depth 1.
        ASSERT_TRUE(assigned.LoadXmlTreeUtf8("<other><x/></other>"));
        assigned = copy;
        EXPECT_EQ(deepest(assigned), kDepth - 1);
        // Loading over a deep tree frees the old one.
        ASSERT_TRUE(copy.LoadXmlTreeUtf8("<small/>"));
        EXPECT_EQ(copy.Name(), L"small");
    }  // three deep trees go here
}
