#pragma once
// A media type that owns its format block (task memory) and its pUnk reference, and the free
// functions over plain AM_MEDIA_TYPE structures.

#include "platform/graph/graph_types.h"

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID* majorType);
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    ~CMediaType();
    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);

    // Equal major type, subtype and format (type and bytes).
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }

    // E_OUTOFMEMORY when the format block cannot be copied.
    HRESULT Set(const AM_MEDIA_TYPE& other);
    bool IsValid() const { return majortype != GUID_NULL; }

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* type) { majortype = *type; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* type) { formattype = *type; }
    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Copies length bytes into a new format block; false when out of memory.
    bool SetFormat(const BYTE* format, ULONG length);
    // A zeroed block of length bytes, replacing the old one; null when out of memory.
    BYTE* AllocFormatBuffer(ULONG length);
    void ResetFormatBuffer();
    void SetSampleSize(ULONG size);
    void SetVariableSize() { bFixedSizeSamples = FALSE; }
    void SetTemporalCompression(BOOL value) { bTemporalCompression = value; }

    // True when major type or subtype is GUID_NULL (a wildcard in a connection request).
    bool IsPartiallySpecified() const;
    // True when every field other sets (not GUID_NULL) is equal in this type.
    bool MatchesPartial(const CMediaType* partial) const;
};

// Frees the format block and the pUnk reference of a type and clears them.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// FreeMediaType and frees the structure (task memory). Null does nothing.
void DeleteMediaType(AM_MEDIA_TYPE* mt);
// A copy in task memory, freed with DeleteMediaType; null when out of memory.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
// Deep copy into target (which must hold nothing); E_OUTOFMEMORY.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
