#pragma once
// A read-only copy of an XML document with short path look-ups. A path is a list of steps joined by
// "\" or "/"; a step is name, name?attribute or name?attribute=value (name?=value matches the
// text).

#include <functional>
#include <string>
#include <utility>
#include <vector>

class XmlNode {
public:
    XmlNode() = default;
    // Copying and destruction walk the tree without recursion: a document nested as deep as
    // memory allows is copied and freed without running out of stack.
    XmlNode(const XmlNode& other);
    XmlNode& operator=(const XmlNode& other);
    XmlNode(XmlNode&&) noexcept = default;
    XmlNode& operator=(XmlNode&& other) noexcept;
    ~XmlNode();

    // True when the document parsed and was copied into this node. Main thread only.
    bool LoadXmlTree(const std::wstring& document);
    bool LoadXmlTreeUtf8(const std::string& document);

    // Pointers returned point into this tree and stay valid for its lifetime; null when no match.
    const XmlNode* FindChild(const std::wstring& step) const;
    const XmlNode* FindPath(const std::wstring& path) const;

    // Reads the attribute named after the path's last "?" (or this node's own attribute when the
    // path has none). False, with the out value untouched, when node or attribute is missing.
    template <class T>
    bool GetAttributeAs(const std::wstring& path, T& out,
                        const std::function<T(const std::wstring&)>& convert) const {
        const std::wstring* value = FindAttributeValue(path);
        if (!value) return false;
        out = convert(*value);
        return true;
    }
    bool GetAttribute(const std::wstring& path, std::wstring& out) const;
    bool GetUtf8Attribute(const std::wstring& path, std::string& out) const;
    // The value is true exactly when the text is "true" in any case.
    bool GetBoolAttribute(const std::wstring& path, bool& out) const;

    const std::wstring& Name() const { return name_; }
    const std::wstring& Text() const { return text_; }
    const std::vector<XmlNode>& Children() const { return children_; }
    const std::vector<std::pair<std::wstring, std::wstring>>& Attributes() const {
        return attributes_;
    }

private:
    friend struct XmlNodeBuilder;
    const std::wstring* FindAttributeValue(const std::wstring& path) const;
    const std::wstring* OwnAttribute(const std::wstring& name) const;

    std::wstring name_;
    std::wstring text_;
    std::vector<XmlNode> children_;
    std::vector<std::pair<std::wstring, std::wstring>> attributes_;
};
