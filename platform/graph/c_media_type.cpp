/*
 * Manages the memory behind AM_MEDIA_TYPE: a format block from CoTaskMemAlloc and a COM reference
 * in pUnk. The free functions allocate, deep-copy and release plain structures. CMediaType builds
 * on them: its copy constructors and assignments go through Set, its destructor through
 * FreeMediaType. The format setters keep pbFormat and cbFormat in step, null going with zero.
 */
#include "platform/graph/c_media_type.h"

#include <cstring>

#include "platform/graph/com_runtime.h"

namespace {

// Overwrites the fields without releasing anything, so whatever the structure owned must already
// be freed or not be its own.
void Clear(AM_MEDIA_TYPE& mt) { mt = AM_MEDIA_TYPE{}; }

}  // namespace

void FreeMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.cbFormat != 0 || mt.pbFormat) {
        CoTaskMemFree(mt.pbFormat);
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
    if (mt) {
        FreeMediaType(*mt);
        CoTaskMemFree(mt);
    }
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    *target = *source;
    // The assignment above copied the source's pointers as they are; from here the target gets its
    // own block. A length without a block, or a block without a length, becomes an empty format.
    if (source->cbFormat != 0 && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            // The source's pUnk was copied but not yet referenced, so it is dropped here; a later
            // FreeMediaType would release a reference the target does not hold.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->pbFormat = nullptr;
        target->cbFormat = 0;
    }
    if (target->pUnk) {
        target->pUnk->AddRef();
    }
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt) {
        return nullptr;
    }
    if (FAILED(CopyMediaType(mt, source))) {
        // A failed copy leaves nothing owned inside the structure, so freeing the structure itself
        // is enough.
        CoTaskMemFree(mt);
        return nullptr;
    }
    return mt;
}

CMediaType::CMediaType() {
    // The inherited fields start out indeterminate. The other constructors delegate here first
    // because Set frees the old contents, which must be null by then.
    Clear(*this);
    bFixedSizeSamples = TRUE;
    lSampleSize = 1;
}

CMediaType::CMediaType(const GUID* majorType) : CMediaType() { majortype = *majorType; }

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) : CMediaType() { Set(other); }

CMediaType::CMediaType(const CMediaType& other) : CMediaType() { Set(other); }

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other) {
    Set(other);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
    Set(other);
    return *this;
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& other) {
    if (&other == this) {
        return S_OK;
    }
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &other);
    if (FAILED(hr)) {
        // Failure leaves GUID_NULL as major type, so IsValid turns false. Constructors and
        // assignments drop this result; call Set directly to see it.
        Clear(*this);
    }
    return hr;
}

bool CMediaType::operator==(const CMediaType& other) const {
    // Sample size, the fixed-size and compression flags and pUnk take no part. Lengths are
    // compared before bytes, so memcmp stays within both blocks.
    return majortype == other.majortype && subtype == other.subtype &&
           formattype == other.formattype && cbFormat == other.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
    BYTE* block = AllocFormatBuffer(length);
    // Length 0 also yields a null block, but that is success: the format is now empty.
    if (length != 0 && !block) {
        return false;
    }
    if (length != 0) {
        std::memcpy(block, format, length);
    }
    return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
    ResetFormatBuffer();
    if (length == 0) {
        return nullptr;
    }
    pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!pbFormat) {
        return nullptr;
    }
    std::memset(pbFormat, 0, length);
    // Set after the allocation succeeded, so a failure leaves null with length 0.
    cbFormat = length;
    return pbFormat;
}

void CMediaType::ResetFormatBuffer() {
    CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::SetSampleSize(ULONG size) {
    if (size == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = size;
    }
}

bool CMediaType::IsPartiallySpecified() const {
    // A null format type counts as well, not just major type and subtype.
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const {
    if (partial->majortype != GUID_NULL && partial->majortype != majortype) {
        return false;
    }
    if (partial->subtype != GUID_NULL && partial->subtype != subtype) {
        return false;
    }
    // With a null format type in partial, the format bytes are ignored too: a partial that sets
    // just the major type matches whatever subtype and format this type has.
    if (partial->formattype != GUID_NULL) {
        if (partial->formattype != formattype || partial->cbFormat != cbFormat) {
            return false;
        }
        if (cbFormat != 0 && std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0) {
            return false;
        }
    }
    return true;
}
