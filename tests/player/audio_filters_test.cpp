/*
 * Checks which media types count as integer PCM and how the raw audio filter handles types,
 * samples and seeking. The type table and the filter's type checks run on types built by the
 * fixture's helpers, each varied in one respect. The copy tests need no graph: Samples lends them
 * an input and an output sample, and they call the filter directly. The last test connects source,
 * filter and sink and plays to the end, so the same copying also runs between connected pins.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/c_transform_input_pin.h"
#include "player/filters/ds_audio_raw_filter.h"
#include "player/filters/is_pcm_audio.h"
#include "tests/player/switcher_fixture.h"

namespace {

// A subformat that is neither PCM nor float, so that an extensible type is also shown to be
// refused for a format other than float.
REELSMITH_GUID(kOtherSubFormat, 0x00000092, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
               0x9B, 0x71);

// Copies the format block out, changes only the tag and writes it back. The block keeps the plain
// WAVEFORMATEX size and the subtype stays PCM, so a refusal can come only from the tag or from
// what the tag promises.
CMediaType WithTag(WORD tag) {
    CMediaType mt = MakePcmType();
    WAVEFORMATEX wf;
    std::memcpy(&wf, mt.Format(), sizeof wf);
    wf.wFormatTag = tag;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
    return mt;
}

TEST(IsPcmAudio, AcceptsIntegerPcmOnly) {
    CMediaType wrongFormatType = MakePcmType();
    wrongFormatType.SetFormatType(&FORMAT_VideoInfo);
    CMediaType wrongSubtype = MakePcmType();
    wrongSubtype.SetSubtype(&MEDIASUBTYPE_IEEE_FLOAT);
    CMediaType video = MakePcmType();
    video.SetType(&MEDIATYPE_Video);
    CMediaType shortBlock = MakePcmType();
    // Only the recorded length shrinks; the block stays allocated. The row therefore tests the
    // length check and not the check for a missing block.
    shortBlock.cbFormat = sizeof(WAVEFORMATEX) - 1;
    CMediaType noBlock = MakePcmType();
    noBlock.ResetFormatBuffer();
    // Claims to be extensible but only holds the plain structure.
    CMediaType shortExtensible = WithTag(WAVE_FORMAT_EXTENSIBLE);

    // The rows point at the local types above, which must outlive the loop. The name is printed
    // when a row fails, as the result codes alone would not tell the rows apart.
    struct Row {
        const char* name;
        const CMediaType* type;
        HRESULT expected;
    };
    CMediaType stereo16 = MakePcmType(44100, 2, 16);
    CMediaType extensiblePcm = MakeExtensibleType(KSDATAFORMAT_SUBTYPE_PCM);
    CMediaType extensibleFloat = MakeExtensibleType(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    CMediaType extensibleOther = MakeExtensibleType(kOtherSubFormat);
    CMediaType floatTag = WithTag(WAVE_FORMAT_IEEE_FLOAT);
    const Row rows[] = {
        {"16-bit stereo, tag 1", &stereo16, S_OK},
        {"extensible PCM", &extensiblePcm, S_OK},
        {"extensible float", &extensibleFloat, VFW_E_TYPE_NOT_ACCEPTED},
        {"extensible other", &extensibleOther, VFW_E_TYPE_NOT_ACCEPTED},
        {"float tag", &floatTag, VFW_E_TYPE_NOT_ACCEPTED},
        {"format type not wave", &wrongFormatType, VFW_E_TYPE_NOT_ACCEPTED},
        {"float subtype", &wrongSubtype, VFW_E_TYPE_NOT_ACCEPTED},
        {"video", &video, VFW_E_TYPE_NOT_ACCEPTED},
        {"short block", &shortBlock, VFW_E_TYPE_NOT_ACCEPTED},
        {"no block", &noBlock, VFW_E_TYPE_NOT_ACCEPTED},
        {"extensible tag, plain block", &shortExtensible, VFW_E_TYPE_NOT_ACCEPTED},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsPcmAudio(row.type), row.expected) << row.name;
    }
    // A null type is refused with the same code as a wrong one, so callers need no separate case
    // for it.
    EXPECT_EQ(IsPcmAudio(nullptr), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(DsAudioRawFilter, ChecksTypesAndOffersTheInputType) {
    // The ComPtr holds the filter; raw is a typed view of the same object and is valid only while
    // a reference is held.
    ComPtr<IBaseFilter> ref(new DsAudioRawFilter);
    auto* raw = static_cast<DsAudioRawFilter*>(ref.Get());
    CMediaType stereo = MakePcmType(44100, 2);
    CMediaType mono = MakePcmType(44100, 1);
    CMediaType stereo48 = MakePcmType(48000, 2, 24);
    CMediaType floats = MakeExtensibleType(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    // Going from 2 channels to 1 is refused, while 44100 Hz to 48000 Hz with 2 channels on both
    // sides passes.
    EXPECT_EQ(raw->CheckTransform(&stereo, &mono), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(raw->CheckTransform(&stereo, &stereo48), S_OK);
    EXPECT_EQ(raw->CheckTransform(&stereo, &floats), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(raw->CheckInputType(&floats), VFW_E_TYPE_NOT_ACCEPTED);

    CMediaType mt;
    // Without a connected input there is no type to offer and no size to derive. The same null
    // arguments give E_POINTER once the input is connected, so the connection is tested before the
    // pointers.
    EXPECT_EQ(raw->GetMediaType(0, &mt), E_UNEXPECTED);
    EXPECT_EQ(raw->DecideBufferSize(nullptr, nullptr), E_UNEXPECTED);

    SwitcherGraph g;
    TestSourceOptions options = Manual();
    // The source offers this one type only, so the type agreed on the input is known and can be
    // compared below.
    options.types = {stereo};
    auto* source = new TestPushSource(options);
    ComPtr<IBaseFilter> sourceRef(source);
    g.graph->AddFilter(source, L"source");
    g.graph->AddFilter(raw, L"Dummy");
    ASSERT_EQ(g.graph->ConnectDirect(source->Output(), raw->InputPin(), nullptr), S_OK);
    EXPECT_EQ(raw->GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(mt, stereo);
    // The input type is the only one offered: position 0 gives it, position 1 ends the list, and a
    // negative position is an error rather than an end.
    EXPECT_EQ(raw->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(raw->GetMediaType(-1, &mt), E_INVALIDARG);
    EXPECT_EQ(raw->DecideBufferSize(nullptr, nullptr), E_POINTER);
}

// Lends one input and one output sample without a graph, each from an allocator of its own so that
// their sizes can differ. Members are destroyed in reverse order, so the samples go back before
// the allocators that own them are released.
struct Samples {
    Samples(long inSize, long outSize) {
        for (auto [allocator, size, sample] :
             {std::tuple{&inAllocator, inSize, &in}, std::tuple{&outAllocator, outSize, &out}}) {
            CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator, allocator->OutVoid());
            // One buffer of the wanted size, alignment 1, no prefix. The properties must be set
            // before Commit, and GetBuffer gives no sample before Commit.
            ALLOCATOR_PROPERTIES request{1, size, 1, 0};
            ALLOCATOR_PROPERTIES actual{};
            (*allocator)->SetProperties(&request, &actual);
            (*allocator)->Commit();
            // GetBuffer returns a sample that already carries a reference for the caller. Attach
            // takes that reference over; adding another would keep the sample from returning to
            // its allocator.
            IMediaSample* s = nullptr;
            (*allocator)->GetBuffer(&s, nullptr, nullptr, 0);
            *sample = ComPtr<IMediaSample>::Attach(s);
        }
    }
    ComPtr<IMemAllocator> inAllocator;
    ComPtr<IMemAllocator> outAllocator;
    ComPtr<IMediaSample> in;
    ComPtr<IMediaSample> out;
};

TEST(DsAudioRawFilter, TransformCopiesPayloadAndProperties) {
    ComPtr<IBaseFilter> ref(new DsAudioRawFilter);
    auto& raw = *static_cast<DsAudioRawFilter*>(ref.Get());
    Samples s(64, 64);
    BYTE* data = nullptr;
    s.in->GetPointer(&data);
    for (int i = 0; i < 64; ++i) {
        data[i] = static_cast<BYTE>(i);
    }
    // 48 of the 64 bytes are valid, so an output length of 48 shows that the data length is passed
    // on and not the buffer size.
    s.in->SetActualDataLength(48);
    REFERENCE_TIME start = 100;
    REFERENCE_TIME stop = 200;
    s.in->SetTime(&start, &stop);
    LONGLONG mediaStart = 5;
    LONGLONG mediaStop = 6;
    s.in->SetMediaTime(&mediaStart, &mediaStop);
    s.in->SetDiscontinuity(TRUE);
    CMediaType type = MakePcmType();
    s.in->SetMediaType(&type);

    ASSERT_EQ(raw.Transform(s.in.Get(), s.out.Get()), S_OK);
    EXPECT_EQ(s.out->GetActualDataLength(), 48);
    BYTE* copied = nullptr;
    s.out->GetPointer(&copied);
    EXPECT_EQ(std::memcmp(copied, data, 48), 0);
    REFERENCE_TIME outStart = 0;
    REFERENCE_TIME outStop = 0;
    EXPECT_EQ(s.out->GetTime(&outStart, &outStop), S_OK);
    EXPECT_EQ(outStart, 100);
    EXPECT_EQ(outStop, 200);
    EXPECT_EQ(s.out->GetMediaTime(&mediaStart, &mediaStop), S_OK);
    EXPECT_EQ(s.out->IsDiscontinuity(), S_OK);
    // The input was never marked as a sync point, so the flag must arrive unset; the discontinuity
    // above was set and must arrive set.
    EXPECT_EQ(s.out->IsSyncPoint(), S_FALSE);
    AM_MEDIA_TYPE* outType = nullptr;
    EXPECT_EQ(s.out->GetMediaType(&outType), S_OK);
    // The sample hands out a copy of its type that the caller has to free.
    DeleteMediaType(outType);

    // A start time alone is not passed on.
    Samples startOnly(8, 8);
    startOnly.in->SetTime(&start, nullptr);
    ASSERT_EQ(raw.Transform(startOnly.in.Get(), startOnly.out.Get()), S_OK);
    EXPECT_EQ(startOnly.out->GetTime(&outStart, &outStop), VFW_E_SAMPLE_TIME_NOT_SET);
}

TEST(DsAudioRawFilter, NeverWritesPastTheOutputBuffer) {
    ComPtr<IBaseFilter> ref(new DsAudioRawFilter);
    auto& raw = *static_cast<DsAudioRawFilter*>(ref.Get());
    Samples s(128, 64);
    s.in->SetActualDataLength(128);
    BYTE* target = nullptr;
    s.out->GetPointer(&target);
    // Fills the output with a pattern, so that a copy which wrote its first bytes before failing
    // would show.
    std::memset(target, 0xAB, 64);
    EXPECT_EQ(raw.CopySampleData(s.in.Get(), s.out.Get()), VFW_E_BUFFER_OVERFLOW);
    // 128 bytes do not fit into 64, and the copy is refused whole: no first half is written and no
    // length is recorded.
    EXPECT_EQ(target[0], 0xAB);
    EXPECT_EQ(s.out->GetActualDataLength(), 0);
}

TEST(DsAudioRawFilter, PassesSamplesAndSeekingThrough) {
    SwitcherGraph g;
    auto* raw = new DsAudioRawFilter;
    ComPtr<IBaseFilter> rawRef(raw);
    TestPushSource* source = nullptr;
    {
        auto* s = new TestPushSource(Tone(500));
        g.sources.emplace_back(s);
        source = s;
    }
    g.graph->AddFilter(source, L"source");
    g.graph->AddFilter(raw, L"raw");
    ASSERT_EQ(g.graph->Connect(source->Output(), raw->InputPin()), S_OK);
    ComPtr<IPin> rawOut = GetOutputPin(raw);
    ASSERT_EQ(g.graph->Connect(rawOut.Get(), g.sink->Pin()), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Waits for the end of the stream before stopping; stopping earlier would cut the sample count
    // short.
    ASSERT_TRUE(g.sink->WaitUntil([&] { return g.sink->endsLocked() == 1; }));
    g.control->Stop();
    std::vector<PlayedSample> played = g.sink->Played();
    // 200 samples that end at 2 seconds are 10 ms each, so none was lost or joined on the way
    // through the filter.
    ASSERT_EQ(played.size(), 200u);
    EXPECT_EQ(played.back().stop, 2 * UNITS);

    LONGLONG duration = 0;
    // The question goes to the graph and not to the source, so the raw filter stands between the
    // renderer and the source that knows the length.
    EXPECT_EQ(QueryAs<IMediaSeeking>(g.graph.Get())->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 2 * UNITS);
}

}  // namespace
