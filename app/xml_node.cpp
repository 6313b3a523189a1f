#include "app/xml_node.h"

#include "app/text_convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwctype>
#include <sstream>

struct XmlNodeBuilder {
    static void Copy(const pugi::xml_node& from, XmlNode& to) {
        to.name_ = Utf8ToWide(from.name());
        for (const pugi::xml_attribute& a : from.attributes())
            to.attributes_.emplace_back(Utf8ToWide(a.name()), Utf8ToWide(a.value()));
        for (const pugi::xml_node& child : from.children()) {
            switch (child.type()) {
            case pugi::node_element:
                to.children_.emplace_back();
                Copy(child, to.children_.back());
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                to.text_ += Utf8ToWide(child.value());
                break;
            default:
                break;
            }
        }
    }
};

bool XmlNode::LoadXmlTree(const std::wstring& document) { return LoadXmlTreeUtf8(WideToUtf8(document)); }

bool XmlNode::LoadXmlTreeUtf8(const std::string& document) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) return false;
    pugi::xml_node root = doc.document_element();
    if (!root) return false;
    *this = XmlNode();
    XmlNodeBuilder::Copy(root, *this);
    return true;
}

const std::wstring* XmlNode::OwnAttribute(const std::wstring& name) const {
    for (const auto& [key, value] : attributes_)
        if (key == name) return &value;
    return nullptr;
}

const XmlNode* XmlNode::FindChild(const std::wstring& step) const {
    if (step.empty()) return nullptr;
    if (std::count(step.begin(), step.end(), L'?') > 1 || std::count(step.begin(), step.end(), L'=') > 1) return nullptr;
    const size_t q = step.find(L'?');
    const size_t eq = step.find(L'=');
    if (q != std::wstring::npos && eq != std::wstring::npos && eq < q) return nullptr;

    const std::wstring element = step.substr(0, q);
    std::wstring attribute;
    std::wstring value;
    if (q != std::wstring::npos) {
        attribute = eq == std::wstring::npos ? step.substr(q + 1) : step.substr(q + 1, eq - q - 1);
        if (eq != std::wstring::npos) value = step.substr(eq + 1);
    } else if (eq != std::wstring::npos) {
        // "name=value" without "?": the whole step is the element name, as the split rule reads it.
    }
    const bool hasValue = eq != std::wstring::npos && q != std::wstring::npos;

    for (const XmlNode& child : children_) {
        if (!attribute.empty()) {
            if (!element.empty() && child.name_ != element) continue;
            const std::wstring* v = child.OwnAttribute(attribute);
            if (!v) continue;
            if (hasValue && !value.empty() && *v != value) continue;
            return &child;
        }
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
    while (node && words >> step) {
        std::replace(step.begin(), step.end(), L'\a', L' ');
        node = node->FindChild(step);
    }
    return node;
}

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
    return GetAttributeAs<std::string>(path, out, [](const std::wstring& v) { return WideToUtf8(v); });
}

bool XmlNode::GetBoolAttribute(const std::wstring& path, bool& out) const {
    return GetAttributeAs<bool>(path, out, [](const std::wstring& v) {
        static const std::wstring kTrue = L"true";
        return v.size() == kTrue.size() &&
               std::equal(v.begin(), v.end(), kTrue.begin(), [](wchar_t a, wchar_t b) { return static_cast<wchar_t>(std::towlower(a)) == b; });
    });
}
