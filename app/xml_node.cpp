/*
 * Parses XML with pugixml into a tree of plain nodes that no longer depends on the parser, then
 * answers path look-ups on it. Loading builds a separate tree and moves it in only when complete,
 * so a failed load leaves the node as it was. Look-ups split a path into steps and go down one
 * child per step, taking the first match in document order without backtracking. Copying and
 * clearing keep their own lists of pending nodes instead of recursing.
 */
#include "app/xml_node.h"

#include "app/text_convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwctype>
#include <sstream>

// Works on the private fields of XmlNode as its friend. The two CopyOwn overloads let the same
// Copy loop read either a parsed pugixml tree or another XmlNode.
struct XmlNodeBuilder {
    // Fills one node's own name, attributes and text and gives it an empty child per element
    // child; returns the sources of those children in order.
    static std::vector<pugi::xml_node> CopyOwn(const pugi::xml_node& from, XmlNode& to) {
        to.name_ = Utf8ToWide(from.name());
        for (const pugi::xml_attribute& a : from.attributes())
            to.attributes_.emplace_back(Utf8ToWide(a.name()), Utf8ToWide(a.value()));
        std::vector<pugi::xml_node> elements;
        for (const pugi::xml_node& child : from.children()) {
            switch (child.type()) {
            case pugi::node_element: elements.push_back(child); break;
            case pugi::node_pcdata:
            // Text pieces around child elements are joined: <a>x<b/>y</a> gives "xy".
            case pugi::node_cdata: to.text_ += Utf8ToWide(child.value()); break;
            default: break;
            }
        }
        // All child slots are made at once, because growing the vector later would move the nodes
        // that Copy points to.
        to.children_.resize(elements.size());
        return elements;
    }

    static std::vector<const XmlNode*> CopyOwn(const XmlNode* from, XmlNode& to) {
        to.name_ = from->name_;
        to.text_ = from->text_;
        to.attributes_ = from->attributes_;
        std::vector<const XmlNode*> elements;
        for (const XmlNode& child : from->children_) elements.push_back(&child);
        to.children_.resize(elements.size());
        return elements;
    }

    // Copies a tree into an empty node, one level at a time from a list of pending pairs. A
    // node's children are all made before any of them is filled, so the pointers stay valid.
    template <class Source>
    static void Copy(const Source& from, XmlNode& to) {
        std::vector<std::pair<Source, XmlNode*>> pending{{from, &to}};
        while (!pending.empty()) {
            // The last pair is taken first, yet document order holds because each pair names its
            // own slot: with children A and B, B is filled first but stays in slot 1.
            auto [source, target] = pending.back();
            pending.pop_back();
            std::vector<Source> children = CopyOwn(source, *target);
            for (std::size_t i = 0; i < children.size(); ++i)
                pending.emplace_back(children[i], &target->children_[i]);
        }
    }

    // Empties a node's subtree leaves first without recursion: every child is detached from its
    // parent before it is destroyed, so no destructor has children left to destroy.
    static void Clear(std::vector<XmlNode>& children) {
        // Taking the whole vector over moves no single node and leaves the caller's vector free to
        // reuse.
        std::vector<XmlNode> pending = std::move(children);
        children.clear();
        while (!pending.empty()) {
            XmlNode node = std::move(pending.back());
            pending.pop_back();
            // The children join the list before this node dies, so its destructor finds an empty
            // vector. The list grows by moving nodes, never copying them, since the move
            // constructor is noexcept.
            for (XmlNode& child : node.children_) pending.push_back(std::move(child));
            node.children_.clear();
        }
    }
};

XmlNode::XmlNode(const XmlNode& other) { XmlNodeBuilder::Copy(&other, *this); }

XmlNode& XmlNode::operator=(const XmlNode& other) {
    // The copy is complete before the old tree is freed, so the source may be a node inside this
    // very tree, and a failed allocation changes nothing.
    if (this != &other) *this = XmlNode(other);
    return *this;
}

XmlNode& XmlNode::operator=(XmlNode&& other) noexcept {
    if (this != &other) {
        // The old children go through Clear first; left to the vector assignment below, they would
        // be destroyed by nested destructor calls.
        XmlNodeBuilder::Clear(children_);
        name_ = std::move(other.name_);
        text_ = std::move(other.text_);
        children_ = std::move(other.children_);
        attributes_ = std::move(other.attributes_);
    }
    return *this;
}

XmlNode::~XmlNode() { XmlNodeBuilder::Clear(children_); }

bool XmlNode::LoadXmlTree(const std::wstring& document) {
    return LoadXmlTreeUtf8(WideToUtf8(document));
}

bool XmlNode::LoadXmlTreeUtf8(const std::string& document) {
    pugi::xml_document doc;
    // The encoding is fixed to UTF-8 whatever the document declares, because LoadXmlTree has
    // already converted its text.
    pugi::xml_parse_result result = doc.load_buffer(document.data(), document.size(),
                                                    pugi::parse_default, pugi::encoding_utf8);
    if (!result) return false;
    pugi::xml_node root = doc.document_element();
    if (!root) return false;
    XmlNode loaded;
    XmlNodeBuilder::Copy(root, loaded);
    *this = std::move(loaded);
    return true;
}

// Names are compared exactly, case included.
const std::wstring* XmlNode::OwnAttribute(const std::wstring& name) const {
    for (const auto& [key, value] : attributes_)
        if (key == name) return &value;
    return nullptr;
}

// Splits the step at "?" and "=", then returns the first direct child that fits. With "item?id=7"
// the child is named item and its id is 7; with "item?=7" its text is 7; with "item" the name
// alone decides.
const XmlNode* XmlNode::FindChild(const std::wstring& step) const {
    if (step.empty()) return nullptr;
    if (std::count(step.begin(), step.end(), L'?') > 1 ||
        std::count(step.begin(), step.end(), L'=') > 1)
        return nullptr;
    const size_t q = step.find(L'?');
    const size_t eq = step.find(L'=');
    // An "=" ahead of the "?", as in "a=b?c", is malformed and matches nothing.
    if (q != std::wstring::npos && eq != std::wstring::npos && eq < q) return nullptr;

    const std::wstring element = step.substr(0, q);
    std::wstring attribute;
    std::wstring value;
    if (q != std::wstring::npos) {
        // In "item?id=7" q is 4 and eq is 7, so the attribute is the two characters from 5 and the
        // value starts at 8.
        attribute = eq == std::wstring::npos ? step.substr(q + 1) : step.substr(q + 1, eq - q - 1);
        if (eq != std::wstring::npos) value = step.substr(eq + 1);
    } else if (eq != std::wstring::npos) {
        // "name=value" without "?": the whole step is the element name, as the split rule reads it.
    }
    const bool hasValue = eq != std::wstring::npos && q != std::wstring::npos;

    for (const XmlNode& child : children_) {
        if (!attribute.empty()) {
            // An empty element name accepts a child of any name: "?id=7" looks at the id alone.
            if (!element.empty() && child.name_ != element) continue;
            const std::wstring* v = child.OwnAttribute(attribute);
            if (!v) continue;
            // "item?id=" has an empty value and so asks only that the attribute exists, as
            // "item?id" does.
            if (hasValue && !value.empty() && *v != value) continue;
            return &child;
        }
        // Reached without an attribute name; "item", "item?" and "item?=" all look for the name
        // only.
        if (value.empty()) {
            if (child.name_ == element) return &child;
            continue;
        }
        if (child.name_ == element && child.text_ == value) return &child;
    }
    return nullptr;
}

const XmlNode* XmlNode::FindPath(const std::wstring& path) const {
    std::wstring copy = path;
    std::replace(copy.begin(), copy.end(), L' ', L'\a');
    std::replace(copy.begin(), copy.end(), L'\\', L' ');
    std::replace(copy.begin(), copy.end(), L'/', L' ');
    std::wistringstream words(copy);
    const XmlNode* node = this;
    std::wstring step;
    // Extraction skips runs of blanks, so leading, trailing and doubled separators do not count,
    // and an empty path gives this node itself. A value cannot contain a separator, since it would
    // be split too.
    while (node && words >> step) {
        std::replace(step.begin(), step.end(), L'\a', L' ');
        node = node->FindChild(step);
    }
    return node;
}

// For "a/b?id" the full path is walked, so the last step already picks a b that has an id, and
// then id is read from it. Without a "?" the whole text is taken as an attribute name of this node
// and no path is walked.
const std::wstring* XmlNode::FindAttributeValue(const std::wstring& path) const {
    const size_t q = path.rfind(L'?');
    const XmlNode* node = this;
    std::wstring name = path;
    if (q != std::wstring::npos) {
        node = FindPath(path);
        name = path.substr(q + 1);
    }
    return node ? node->OwnAttribute(name) : nullptr;
}

bool XmlNode::GetAttribute(const std::wstring& path, std::wstring& out) const {
    return GetAttributeAs<std::wstring>(path, out, [](const std::wstring& v) { return v; });
}

bool XmlNode::GetUtf8Attribute(const std::wstring& path, std::string& out) const {
    return GetAttributeAs<std::string>(path, out,
                                       [](const std::wstring& v) { return WideToUtf8(v); });
}

// The return value tells whether the attribute exists, not what it says: "1" or "yes" returns true
// with out set to false.
bool XmlNode::GetBoolAttribute(const std::wstring& path, bool& out) const {
    return GetAttributeAs<bool>(path, out, [](const std::wstring& v) {
        static const std::wstring kTrue = L"true";
        // The sizes are compared first because std::equal reads as many characters from the second
        // text as the first one has.
        return v.size() == kTrue.size() &&
               std::equal(v.begin(), v.end(), kTrue.begin(), [](wchar_t a, wchar_t b) {
                   return static_cast<wchar_t>(std::towlower(a)) == b;
               });
    });
}
