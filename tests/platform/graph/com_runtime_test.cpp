/*
 * Checks the COM layer that the filter graph stands on: numeric result codes, GUID text, objects
 * created by class id, class factories taken from a shared library, and copies of media types. The
 * tests do not depend on each other, and they mostly pair a call that works with calls that must
 * be refused. Created objects arrive in a ComPtr through OutVoid, so they are released when the
 * test ends. The library test needs the TEST_CLASS_LIBRARY macro to name a library that serves
 * kLibraryClass.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_interfaces.h"

namespace {

// Used from two sides: the class table must not know this id, while the loaded test library must
// serve it.
constexpr GUID kLibraryClass{
    0x5A1E0010, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x70}};

TEST(ComRuntime, ResultCodesHaveTheirPlatformValues) {
    struct Row {
        HRESULT code;
        std::uint32_t value;
    } rows[] = {
        {S_FALSE, 1u},
        {E_NOTIMPL, 0x80004001u},
        {E_NOINTERFACE, 0x80004002u},
        {E_POINTER, 0x80004003u},
        {E_ABORT, 0x80004004u},
        {E_FAIL, 0x80004005u},
        {E_UNEXPECTED, 0x8000FFFFu},
        {E_OUTOFMEMORY, 0x8007000Eu},
        {E_INVALIDARG, 0x80070057u},
        {VFW_E_ALREADY_CONNECTED, 0x80040204u},
        {VFW_E_NOT_CONNECTED, 0x80040209u},
        {VFW_E_NOT_COMMITTED, 0x80040211u},
        {VFW_E_CANNOT_RENDER, 0x80040218u},
        {VFW_E_TYPE_NOT_ACCEPTED, 0x8004022Au},
        {VFW_E_CANNOT_LOAD_SOURCE_FILTER, 0x80040241u},
        {VFW_E_NO_DECOMPRESSOR, 0x80040255u},
        {VFW_E_UNSUPPORTED_STREAM, 0x80040265u},
        {VFW_S_NO_MORE_ITEMS, 0x00040103u},
        {HRESULT_FROM_WIN32(2), 0x80070002u},
    };
    for (const Row& row : rows) {
        // HRESULT is signed and failure codes have the top bit set, so the comparison is made on
        // unsigned 32-bit values.
        EXPECT_EQ(static_cast<std::uint32_t>(row.code), row.value);
    }
    // Zero is the special case: 2 becomes 0x80070002 above, but 0 has to stay a success and not
    // become 0x80070000.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
}

TEST(ComRuntime, GuidTextRoundTrips) {
    wchar_t text[39];
    ASSERT_EQ(StringFromGUID2(MEDIASUBTYPE_PCM, text, 39), 39);
    EXPECT_EQ(std::wstring(text), L"{00000001-0000-0010-8000-00AA00389B71}");
    GUID back{};
    ASSERT_TRUE(GuidFromString(text, &back));
    EXPECT_EQ(back, MEDIASUBTYPE_PCM);
    // The text has 38 characters plus a terminator, so a buffer of 39 just fits and 38 is one
    // short, which yields 0.
    EXPECT_EQ(StringFromGUID2(MEDIASUBTYPE_PCM, text, 38), 0);
    // This text lacks its last digit; the next one has a G where a hex digit belongs.
    EXPECT_FALSE(GuidFromString(L"{00000001-0000-0010-8000-00AA00389B7}", &back));
    EXPECT_FALSE(GuidFromString(L"{0000000G-0000-0010-8000-00AA00389B71}", &back));
}

TEST(ComRuntime, CreateInstanceGoesThroughTheClassTable) {
    CoInitialize(nullptr);
    ComPtr<IMediaControl> control;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IMediaControl,
                               control.OutVoid()),
              S_OK);
    ASSERT_TRUE(control);
    // One object behind every interface: the identity survives a round trip.
    ComPtr<IUnknown> a = control.As<IUnknown>();
    ComPtr<IUnknown> b = control.As<IMediaSeeking>().As<IUnknown>();
    // Identity is defined on IUnknown pointers alone, since other interfaces of one object may
    // have different addresses.
    EXPECT_EQ(a.Get(), b.Get());

    ComPtr<IUnknown> missing;
    EXPECT_EQ(CoCreateInstance(kLibraryClass, nullptr, CLSCTX_ALL, IID_IUnknown, missing.OutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(missing);
    CoUninitialize();
}

TEST(ComRuntime, ClassObjectFromALoadedLibrary) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetLibraryClassObject(L"" TEST_CLASS_LIBRARY, kLibraryClass, IID_IClassFactory,
                                      factory.OutVoid()),
              S_OK);
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.OutVoid()), S_OK);
    EXPECT_TRUE(object);
    // The library refuses classes it does not serve.
    ComPtr<IClassFactory> other;
    EXPECT_EQ(CoGetLibraryClassObject(L"" TEST_CLASS_LIBRARY, CLSID_FilterGraph, IID_IClassFactory,
                                      other.OutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);

    EXPECT_EQ(CoGetLibraryClassObject(L"/nonexistent/filters.so", kLibraryClass, IID_IClassFactory,
                                      other.OutVoid()),
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(
        CoGetLibraryClassObject(L"libm.so.6", kLibraryClass, IID_IClassFactory, other.OutVoid()),
        CO_E_ERRORINDLL);
}

TEST(ComRuntime, MediaTypeCopiesOwnTheirFormatBlock) {
    CMediaType a(&MEDIATYPE_Audio);
    const BYTE block[] = {1, 2, 3, 4};
    ASSERT_TRUE(a.SetFormat(block, sizeof block));
    AM_MEDIA_TYPE* copy = CreateMediaType(&a);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->pbFormat, a.pbFormat);
    CMediaType b(*copy);
    DeleteMediaType(copy);
    // The intermediate copy is already deleted here, so equality also shows that b has a format
    // block of its own.
    EXPECT_TRUE(a == b);
    b.pbFormat[0] = 9;
    EXPECT_FALSE(a == b);

    CMediaType partial(&MEDIATYPE_Audio);
    EXPECT_TRUE(partial.IsPartiallySpecified());
    // The partial type fixes just the major type, so the format block of a does not stand in the
    // way of a match.
    EXPECT_TRUE(a.MatchesPartial(&partial));
    CMediaType video(&MEDIATYPE_Video);
    EXPECT_FALSE(a.MatchesPartial(&video));
}

}  // namespace
