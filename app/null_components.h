/*
 * Pairs five abstract interfaces with stateless implementations that return fixed answers and
 * change nothing but the out-parameters they are given. For each pair a ComponentTraits
 * specialization links the interface type to a name string and to its Empty class, so code that
 * knows only the interface can reach both at compile time. As the implementations hold no data,
 * calls may come in any order and none affects a later answer. Interface and Empty class change
 * together: a pure virtual method added to the first must be overridden in the second, or that
 * class becomes abstract and cannot be created.
 */
#pragma once
// Components that exist only as their null objects: the registry holds them so that clients find a
// live component, and every answer is neutral. Their operations have no meaning in this program
// beyond their shape, so arguments are carried as plain integers.

#include "app/component_accessor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ZoArg = std::intptr_t;

// The number in a method's name is its place among the virtual functions, counted from 0;
// OpenTracks and GetFilePatterns hold places 2 and 8. A method inserted in the middle would put
// the later names out of step.
class IZoProviderManager {
public:
    virtual bool QueryFlag0(ZoArg) = 0;
    virtual void Notify1(ZoArg) = 0;
    // The list comes back through the caller's own vector, so the implementation decides what
    // becomes of entries already in it.
    virtual void OpenTracks(std::vector<std::wstring>& tracks, const std::wstring& path,
                            ZoArg flags) = 0;
    virtual bool QueryFlag3(ZoArg, ZoArg, ZoArg) = 0;
    // shared_ptr<void> carries an object without its type: a caller must know the real type to
    // cast it, while the stored deleter still destroys it as what it was created as.
    virtual std::shared_ptr<void> QueryObject4(ZoArg, ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject5() = 0;
    virtual ZoArg QueryNumber6(ZoArg, ZoArg, ZoArg) = 0;
    virtual bool QueryFlag7(ZoArg, ZoArg) = 0;
    virtual void GetFilePatterns(std::wstring& patterns, ZoArg, ZoArg) = 0;
    virtual std::wstring QueryText9(ZoArg, ZoArg) = 0;
    virtual std::wstring QueryText10() = 0;
    virtual bool QueryFlag11(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber12(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject13(ZoArg) = 0;
    virtual ZoArg QueryNumber14(ZoArg, ZoArg) = 0;
    virtual std::wstring QueryText15(ZoArg) = 0;
    virtual std::wstring QueryText16() = 0;
    virtual std::shared_ptr<void> QueryObject17(ZoArg, ZoArg) = 0;
    // Virtual, so that deleting an implementation through the interface runs the implementation's
    // destructor.
    virtual ~IZoProviderManager() = default;
};

// With override on every method, a signature changed only in the interface fails to compile here
// instead of leaving an unrelated overload behind.
class ZoProviderManagerEmpty final : public IZoProviderManager {
public:
    bool QueryFlag0(ZoArg) override { return false; }
    void Notify1(ZoArg) override {}
    // Clearing keeps entries of an earlier call from passing for tracks of this path: a vector
    // that arrives with 3 entries leaves with none.
    void OpenTracks(std::vector<std::wstring>& tracks, const std::wstring&, ZoArg) override {
        tracks.clear();
    }
    bool QueryFlag3(ZoArg, ZoArg, ZoArg) override { return false; }
    // An empty pointer, which a caller has to test before dereferencing it.
    std::shared_ptr<void> QueryObject4(ZoArg, ZoArg) override { return {}; }
    std::shared_ptr<void> QueryObject5() override { return {}; }
    // Answers 2 whatever the arguments, where the other number queries of this class answer 0, so
    // a test for nonzero succeeds here.
    ZoArg QueryNumber6(ZoArg, ZoArg, ZoArg) override { return 2; }
    bool QueryFlag7(ZoArg, ZoArg) override { return false; }
    // Emptied for the same reason as the track list: a caller that reuses one string finds no old
    // patterns in it.
    void GetFilePatterns(std::wstring& patterns, ZoArg, ZoArg) override { patterns.clear(); }
    std::wstring QueryText9(ZoArg, ZoArg) override { return {}; }
    std::wstring QueryText10() override { return {}; }
    bool QueryFlag11(ZoArg, ZoArg) override { return false; }
    ZoArg QueryNumber12(ZoArg) override { return 0; }
    std::shared_ptr<void> QueryObject13(ZoArg) override { return {}; }
    ZoArg QueryNumber14(ZoArg, ZoArg) override { return 0; }
    std::wstring QueryText15(ZoArg) override { return {}; }
    std::wstring QueryText16() override { return {}; }
    std::shared_ptr<void> QueryObject17(ZoArg, ZoArg) override { return {}; }
};

// This specialization has to be declared before anything uses ComponentTraits for the interface,
// since a template may not be specialized after it was implicitly instantiated.
template <>
struct ComponentTraits<IZoProviderManager> {
    // The interface's name without its leading "I", as in the other traits below.
    static constexpr const char* kName = "ZoProviderManager";
    using Empty = ZoProviderManagerEmpty;
};

class IZoVideoEffectsQueue {
public:
    virtual ZoArg QueryNumber0(ZoArg) = 0;
    virtual void Notify1(ZoArg) = 0;
    virtual void Notify2() = 0;
    virtual bool QueryFlag3(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag4(ZoArg) = 0;
    virtual void Notify5(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber6() = 0;
    virtual std::shared_ptr<void> QueryObject7(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber8(ZoArg) = 0;
    virtual ZoArg QueryNumber9(ZoArg, ZoArg) = 0;
    virtual void Notify10() = 0;
    virtual ~IZoVideoEffectsQueue() = default;
};

class ZoVideoEffectsQueueEmpty final : public IZoVideoEffectsQueue {
public:
    ZoArg QueryNumber0(ZoArg) override { return 0; }
    void Notify1(ZoArg) override {}
    void Notify2() override {}
    bool QueryFlag3(ZoArg, ZoArg) override { return false; }
    bool QueryFlag4(ZoArg) override { return false; }
    void Notify5(ZoArg, ZoArg) override {}
    ZoArg QueryNumber6() override { return 0; }
    std::shared_ptr<void> QueryObject7(ZoArg, ZoArg) override { return {}; }
    ZoArg QueryNumber8(ZoArg) override { return 0; }
    // The one number query of this class that answers 1 instead of 0; a caller comparing it with 0
    // takes the other branch.
    ZoArg QueryNumber9(ZoArg, ZoArg) override { return 1; }
    void Notify10() override {}
};

template <>
struct ComponentTraits<IZoVideoEffectsQueue> {
    static constexpr const char* kName = "ZoVideoEffectsQueue";
    using Empty = ZoVideoEffectsQueueEmpty;
};

class IZoActiveEffectsQueue {
public:
    // The object arrives by const reference but is returned by value, so the result is an owner in
    // its own right.
    virtual std::shared_ptr<void> PassThrough0(ZoArg, const std::shared_ptr<void>& object) = 0;
    virtual void Notify1() = 0;
    virtual ZoArg QueryNumber2(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber3(ZoArg, ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject4(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag5(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag6(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject7(ZoArg, ZoArg) = 0;
    virtual void Notify8() = 0;
    virtual std::shared_ptr<void> QueryObject9(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag10(ZoArg, ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject11(ZoArg, ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject12(ZoArg) = 0;
    virtual void Notify13(ZoArg, ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject14(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber15() = 0;
    virtual ZoArg QueryNumber16(ZoArg) = 0;
    virtual ZoArg QueryNumber17(ZoArg) = 0;
    virtual void Notify18(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject19() = 0;
    virtual void Notify20(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject21(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag22(ZoArg) = 0;
    virtual ~IZoActiveEffectsQueue() = default;
};

class ZoActiveEffectsQueueEmpty final : public IZoActiveEffectsQueue {
public:
    // Returning the given object, not an empty pointer, lets a caller go on with the result as if
    // it were its own object. The copy shares ownership: a use count of 1 becomes 2 while the
    // result is held. An empty pointer comes back empty.
    std::shared_ptr<void> PassThrough0(ZoArg, const std::shared_ptr<void>& object) override {
        return object;
    }
    void Notify1() override {}
    ZoArg QueryNumber2(ZoArg, ZoArg) override { return 0; }
    ZoArg QueryNumber3(ZoArg, ZoArg) override { return 0; }
    std::shared_ptr<void> QueryObject4(ZoArg, ZoArg) override { return {}; }
    bool QueryFlag5(ZoArg, ZoArg) override { return false; }
    bool QueryFlag6(ZoArg) override { return false; }
    std::shared_ptr<void> QueryObject7(ZoArg, ZoArg) override { return {}; }
    void Notify8() override {}
    std::shared_ptr<void> QueryObject9(ZoArg, ZoArg) override { return {}; }
    bool QueryFlag10(ZoArg, ZoArg) override { return false; }
    std::shared_ptr<void> QueryObject11(ZoArg, ZoArg) override { return {}; }
    std::shared_ptr<void> QueryObject12(ZoArg) override { return {}; }
    void Notify13(ZoArg, ZoArg) override {}
    std::shared_ptr<void> QueryObject14(ZoArg, ZoArg) override { return {}; }
    ZoArg QueryNumber15() override { return 0; }
    ZoArg QueryNumber16(ZoArg) override { return 0; }
    ZoArg QueryNumber17(ZoArg) override { return 0; }
    void Notify18(ZoArg) override {}
    std::shared_ptr<void> QueryObject19() override { return {}; }
    void Notify20(ZoArg) override {}
    std::shared_ptr<void> QueryObject21(ZoArg, ZoArg) override { return {}; }
    bool QueryFlag22(ZoArg) override { return false; }
};

template <>
struct ComponentTraits<IZoActiveEffectsQueue> {
    static constexpr const char* kName = "ZoActiveEffectsQueue";
    using Empty = ZoActiveEffectsQueueEmpty;
};

class IZoEffectsMgr {
public:
    virtual void Notify0(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject1(ZoArg) = 0;
    virtual bool QueryFlag2(ZoArg, ZoArg) = 0;
    virtual bool QueryFlag3(ZoArg) = 0;
    virtual void Notify4(ZoArg) = 0;
    virtual void Notify5(ZoArg, ZoArg) = 0;
    virtual void Notify6(ZoArg) = 0;
    virtual ZoArg QueryNumber7(ZoArg) = 0;
    virtual ZoArg QueryNumber8(ZoArg) = 0;
    virtual std::wstring QueryText9(ZoArg) = 0;
    // Narrow text, unlike the wide QueryText9 beside it, so the two results cannot be assigned to
    // each other without a conversion.
    virtual std::string QueryText10(ZoArg) = 0;
    virtual void Notify11(ZoArg, ZoArg) = 0;
    virtual ZoArg QueryNumber12(ZoArg) = 0;
    virtual std::shared_ptr<void> QueryObject13(ZoArg, ZoArg, ZoArg) = 0;
    virtual void Notify14(ZoArg, ZoArg, ZoArg) = 0;
    virtual ~IZoEffectsMgr() = default;
};

class ZoEffectsMgrEmpty final : public IZoEffectsMgr {
public:
    void Notify0(ZoArg) override {}
    std::shared_ptr<void> QueryObject1(ZoArg) override { return {}; }
    bool QueryFlag2(ZoArg, ZoArg) override { return false; }
    bool QueryFlag3(ZoArg) override { return false; }
    void Notify4(ZoArg) override {}
    void Notify5(ZoArg, ZoArg) override {}
    void Notify6(ZoArg) override {}
    ZoArg QueryNumber7(ZoArg) override { return 0; }
    ZoArg QueryNumber8(ZoArg) override { return 0; }
    std::wstring QueryText9(ZoArg) override { return {}; }
    std::string QueryText10(ZoArg) override { return {}; }
    void Notify11(ZoArg, ZoArg) override {}
    ZoArg QueryNumber12(ZoArg) override { return 0; }
    std::shared_ptr<void> QueryObject13(ZoArg, ZoArg, ZoArg) override { return {}; }
    void Notify14(ZoArg, ZoArg, ZoArg) override {}
};

template <>
struct ComponentTraits<IZoEffectsMgr> {
    static constexpr const char* kName = "ZoEffectsMgr";
    using Empty = ZoEffectsMgrEmpty;
};

class IZoHotkeys {
public:
    virtual void Notify0(ZoArg) = 0;
    virtual void Notify1(ZoArg) = 0;
    virtual void Notify2(ZoArg) = 0;
    virtual void Notify3(ZoArg, ZoArg, ZoArg, ZoArg) = 0;
    virtual void Notify4(ZoArg, ZoArg, ZoArg, ZoArg, ZoArg) = 0;
    virtual void Notify5(ZoArg) = 0;
    virtual void Notify6(ZoArg) = 0;
    // The destructor stands between Notify6 and Notify8 and takes place 7, which is why no method
    // carries that number. Common ABIs lay out virtual functions in declaration order, so moving
    // it to the end, where the other interfaces have it, would shift Notify8 for code not rebuilt
    // with it.
    virtual ~IZoHotkeys() = default;
    virtual void Notify8(ZoArg, ZoArg) = 0;
};

// No operation here returns a value, so a caller cannot tell from the call that nothing happened.
class ZoHotkeysEmpty final : public IZoHotkeys {
public:
    void Notify0(ZoArg) override {}
    void Notify1(ZoArg) override {}
    void Notify2(ZoArg) override {}
    void Notify3(ZoArg, ZoArg, ZoArg, ZoArg) override {}
    void Notify4(ZoArg, ZoArg, ZoArg, ZoArg, ZoArg) override {}
    void Notify5(ZoArg) override {}
    void Notify6(ZoArg) override {}
    void Notify8(ZoArg, ZoArg) override {}
};

template <>
struct ComponentTraits<IZoHotkeys> {
    static constexpr const char* kName = "ZoHotkeys";
    using Empty = ZoHotkeysEmpty;
};
