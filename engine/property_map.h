#pragma once
// The built-in property map: presets, output containers with the codecs they take, the codec
// catalogue and general defaults, with the look-ups that walk from a preset over its container and
// codec down to the defaults. Read-only once loaded; main thread.

#include "app/xml_node.h"

#include <string>

// Which stream of which preset a property look-up is about.
struct PropertyMapStream {
    std::wstring preset;  // the preset's name
    std::wstring format;  // the muxer name of its container
    std::wstring codec;   // the stream's codec name
    bool video = true;    // false: the audio side
};

class PropertyMap {
public:
    // Takes a UTF-8 byte-order mark followed by the XML text. False, with the map left empty, when
    // the mark is missing or the XML does not parse.
    bool Load(const std::string& bytes);

    // The "map" element; an empty node when nothing was loaded. Lives as long as this object.
    const XmlNode& Root() const { return root_; }

    // The stream element whose "codec" children are the codecs allowed for the preset's side, or
    // null when neither the preset nor its container lists any.
    const XmlNode* FindCodecListNode(const std::wstring& preset, const std::wstring& format,
                                     bool video) const;
    // True with an empty name when the output has no such stream; false when the container is
    // unknown and the preset names no codec. The name is cleared first.
    bool GetDefaultCodec(const std::wstring& preset, const std::wstring& format, bool video,
                         std::string& codec) const;

    // The first "property" element along preset, container, codec and defaults that has "param"
    // choices, or null.
    const XmlNode* FindPropertyParamsNode(const PropertyMapStream& stream,
                                          const std::wstring& property) const;
    // The default of the property along the same levels; "mode_value" stands for the property that
    // the given rate mode selects. False when no level yields a value that parses; value untouched.
    bool GetPropertyDefault(const PropertyMapStream& stream, const std::wstring& property, int mode,
                            int& value) const;

    // The stream element's default codec: its "default" attribute, else the first named codec
    // child.
    static bool FindNodeDefaultCodec(const XmlNode& stream, std::string& codec);
    // The property element's default: its "default" attribute when present (and it must parse),
    // else the first "param" value that parses. Null element: false.
    static bool FindNodePropertyDefault(const XmlNode* property, const std::wstring& name,
                                        int& value);

private:
    const XmlNode* PresetStream(const std::wstring& preset, bool video) const;
    const XmlNode* FormatStream(const std::wstring& format, bool video) const;
    // The property element at one of the four look-up levels (0 preset ... 3 defaults), or null.
    const XmlNode* PropertyAtLevel(int level, const PropertyMapStream& stream,
                                   const std::wstring& property) const;

    XmlNode root_;
};
