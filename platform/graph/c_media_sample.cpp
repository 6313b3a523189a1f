/*
 * Holds one media buffer together with the state that travels with it: times, flags, data length
 * and an owned copy of a media type. The bits in flags_ decide whether start_ and end_ count as
 * set, so the setters change value and bit together. The block-wise GetProperties and
 * SetProperties reach the same fields as the single accessors. When the last reference goes, the
 * sample returns to its allocator, and ResetForReuse clears it for the next user.
 */
#include "platform/graph/c_media_sample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/graph/c_media_type.h"
#include "platform/graph/c_mem_allocator.h"

// The align - 1 spare bytes cover the largest shift alignment can need, and the trailing
// parentheses zero the whole block, padding included.
CMediaSample::CMediaSample(CMemAllocator* allocator, long prefix, long size, long align)
    : allocator_(allocator),
      memory_(new BYTE[static_cast<std::size_t>(prefix) + static_cast<std::size_t>(size) +
                       kSamplePadding + static_cast<std::size_t>(align) - 1]()),
      size_(size) {
    const auto unaligned = reinterpret_cast<std::uintptr_t>(memory_.get()) +
                           static_cast<std::uintptr_t>(prefix);
    const auto mask = static_cast<std::uintptr_t>(align) - 1;
    // Rounds the address after the prefix up to a multiple of align. With memory at 4096, prefix 8
    // and align 16, unaligned is 4104, the rounded address 4112, and buffer_ starts 16 bytes into
    // the block. At least prefix bytes always lie before buffer_.
    buffer_ = memory_.get() + prefix + (((unaligned + mask) & ~mask) - unaligned);
}

CMediaSample::~CMediaSample() { DeleteMediaType(mediaType_); }

HRESULT CMediaSample::QueryInterface(REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IMediaSample || iid == IID_IMediaSample2) {
        return GetInterfaceOf(out);
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CMediaSample::GetInterfaceOf(void** out) {
    *out = static_cast<IMediaSample2*>(this);
    AddRef();
    return S_OK;
}

ULONG CMediaSample::AddRef() { return static_cast<ULONG>(++ref_); }

ULONG CMediaSample::Release() {
    // The result comes from the local count: once the allocator has the sample back, ref_ may be
    // set anew for another user.
    long count = --ref_;
    if (count == 0) {
        allocator_->ReleaseBuffer(this);
    }
    return static_cast<ULONG>(count);
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
    if (!buffer) {
        return E_POINTER;
    }
    *buffer = buffer_;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    if (!start || !end) {
        return E_POINTER;
    }
    if (!(flags_ & AM_SAMPLE_TIMEVALID)) {
        return VFW_E_SAMPLE_TIME_NOT_SET;
    }
    *start = start_;
    // A start without a stop still succeeds, with a stop one unit later: start 500 gives end 501
    // and VFW_S_NO_STOP_TIME.
    if (!(flags_ & AM_SAMPLE_STOPVALID)) {
        *end = start_ + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *end = end_;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    // Both bits are cleared first, so a null start unsets the times, and an end given without a
    // start is ignored.
    flags_ &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    if (start) {
        start_ = *start;
        flags_ |= AM_SAMPLE_TIMEVALID;
        if (end) {
            end_ = *end;
            flags_ |= AM_SAMPLE_STOPVALID;
        }
    }
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(long length) {
    if (length < 0 || length > size_) {
        return VFW_E_BUFFER_OVERFLOW;
    }
    actual_ = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
    if (!type) {
        return E_POINTER;
    }
    *type = nullptr;
    if (!mediaType_) {
        // S_FALSE with a null type means the sample carries no type change; otherwise the caller
        // receives a copy to free.
        return S_FALSE;
    }
    *type = CreateMediaType(mediaType_);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
    DeleteMediaType(mediaType_);
    mediaType_ = nullptr;
    if (!type) {
        flags_ &= ~AM_SAMPLE_TYPECHANGED;
        return S_OK;
    }
    mediaType_ = CreateMediaType(type);
    if (!mediaType_) {
        return E_OUTOFMEMORY;
    }
    flags_ |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
    if (!start || !end) {
        return E_POINTER;
    }
    if (!mediaTimeValid_) {
        return VFW_E_MEDIA_TIME_NOT_SET;
    }
    *start = mediaStart_;
    *end = mediaEnd_;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
    if (!start) {
        mediaTimeValid_ = false;
        return S_OK;
    }
    if (!end) {
        return E_POINTER;
    }
    mediaStart_ = *start;
    mediaEnd_ = *end;
    mediaTimeValid_ = true;
    return S_OK;
}

HRESULT CMediaSample::GetProperties(DWORD size, BYTE* properties) {
    if (!properties) {
        return E_POINTER;
    }
    AM_SAMPLE2_PROPERTIES p{};
    // cbData gives the full structure size even when a smaller size cuts the copy short.
    p.cbData = sizeof p;
    p.dwTypeSpecificFlags = typeSpecificFlags_;
    p.dwSampleFlags = flags_;
    p.lActual = actual_;
    p.tStart = start_;
    p.tStop = end_;
    p.dwStreamId = streamId_;
    // The type and buffer pointers are the sample's own, lent without a copy or a reference.
    p.pMediaType = mediaType_;
    p.pbBuffer = buffer_;
    p.cbBuffer = size_;
    std::memcpy(properties, &p, std::min<std::size_t>(size, sizeof p));
    return S_OK;
}

HRESULT CMediaSample::SetProperties(DWORD size, const BYTE* properties) {
    if (!properties) {
        return E_POINTER;
    }
    AM_SAMPLE2_PROPERTIES p{};
    // Starting from the current values lets a caller pass only the leading part of the structure:
    // fields beyond size keep what they had.
    GetProperties(sizeof p, reinterpret_cast<BYTE*>(&p));
    std::memcpy(&p, properties, std::min<std::size_t>(size, sizeof p));
    // Checked before any member is written, so a refused call leaves the sample unchanged.
    if (p.lActual < 0 || p.lActual > size_) {
        return VFW_E_BUFFER_OVERFLOW;
    }
    // The buffer itself and the type block stay the sample's own.
    typeSpecificFlags_ = p.dwTypeSpecificFlags;
    // The type-changed bit is kept from flags_, because it must agree with mediaType_, which this
    // call does not touch.
    flags_ = (p.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED) | (flags_ & AM_SAMPLE_TYPECHANGED);
    actual_ = p.lActual;
    start_ = p.tStart;
    end_ = p.tStop;
    streamId_ = p.dwStreamId;
    return S_OK;
}

void CMediaSample::ResetForReuse() {
    // Clearing the flags also invalidates the times; start_ and end_ keep old values that GetTime
    // no longer returns.
    flags_ = 0;
    typeSpecificFlags_ = 0;
    streamId_ = AM_STREAM_MEDIA;
    actual_ = 0;
    mediaTimeValid_ = false;
    DeleteMediaType(mediaType_);
    mediaType_ = nullptr;
}

HRESULT CMediaSample::SetFlag(DWORD flag, BOOL value) {
    if (value) {
        flags_ |= flag;
    } else {
        flags_ &= ~flag;
    }
    return S_OK;
}
