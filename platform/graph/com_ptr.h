#pragma once
// An owning interface pointer: holds one reference and releases it when it goes.

#include <utility>

#include "platform/graph/com_base.h"

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference on p.
    ComPtr(T* p) : p_(p) {
        if (p_) {
            p_->AddRef();
        }
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o) {
        ComPtr tmp(o);
        std::swap(p_, tmp.p_);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr tmp(std::move(o));
        std::swap(p_, tmp.p_);
        return *this;
    }
    // Adopts a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(p_, nullptr); }
    // For out-parameters that return a new reference; releases what was held.
    T** Out() {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const { return p_ == o.p_; }

    // QueryInterface into another interface type; empty when the object lacks it.
    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> r;
        if (p_) {
            p_->QueryInterface(InterfaceId<U>::value, r.OutVoid());
        }
        return r;
    }

private:
    T* p_ = nullptr;
};

// QueryInterface on any interface pointer; empty for null or when the object lacks it.
template <class U, class T>
ComPtr<U> QueryAs(T* p) {
    ComPtr<U> r;
    if (p) {
        p->QueryInterface(InterfaceId<U>::value, r.OutVoid());
    }
    return r;
}
