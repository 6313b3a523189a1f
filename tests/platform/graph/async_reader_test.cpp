/*
 * Exercises the file reader filter through its COM interfaces: loading a path, reading byte ranges
 * directly or through queued requests, and connecting its output pin. Each test makes its own
 * reader and loads a small file from a temporary folder, which must happen before the output pin
 * is looked up. Queued reads carry their range in a sample's times and come back from WaitForNext
 * with the caller's tag. The last test uses a purpose-made filter and pin that question the reader
 * from another thread in the middle of a connection.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "platform/graph/c_base_pin.h"
#include "platform/graph/c_mem_allocator.h"
#include "platform/wide_text.h"
#include "tests/graph_support/test_sink.h"
#include "tests/platform/graph/graph_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// A failure is recorded with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
ComPtr<IBaseFilter> Reader() {
    CoInitialize(nullptr);
    ComPtr<IBaseFilter> reader;
    EXPECT_EQ(
        CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IID_IBaseFilter, reader.OutVoid()),
        S_OK);
    return reader;
}

// The null media type names no type for the file.
HRESULT Load(IBaseFilter* reader, const std::filesystem::path& path) {
    return Query<IFileSourceFilter>(reader)->Load(PlatformUtf8ToWide(path.string()).c_str(),
                                                  nullptr);
}

ComPtr<IAsyncReader> ReaderPin(IBaseFilter* reader) {
    ComPtr<IPin> pin;
    EXPECT_EQ(reader->FindPin(L"Output", pin.Out()), S_OK);
    return pin.As<IAsyncReader>();
}

// The refused loads come first and must leave the reader unloaded, since the same one has to
// accept a regular file afterwards. Once that has worked, a second load is an error.
TEST(AsyncReader, OpensOnlyRegularFilesWithoutBlocking) {
    test::TempDir dir;
    std::filesystem::path fifo = dir.path() / "pipe.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ComPtr<IBaseFilter> reader = Reader();
    EXPECT_EQ(Load(reader.Get(), dir.path() / "missing.bin"), HRESULT_FROM_WIN32(2));
    // Nobody writes to the pipe, so a plain open for reading would hang the test here.
    EXPECT_EQ(Load(reader.Get(), fifo), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    EXPECT_EQ(Load(reader.Get(), dir.path()), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(reader->EnumPins(pins.Out()), S_OK);
    ComPtr<IPin> none;
    // S_FALSE means fewer pins than asked for: without a file the reader offers none.
    EXPECT_EQ(pins->Next(1, none.Out(), nullptr), S_FALSE);

    std::filesystem::path file = dir.Write("a.bin", "0123456789");
    ASSERT_EQ(Load(reader.Get(), file), S_OK);
    EXPECT_EQ(Load(reader.Get(), file), E_UNEXPECTED);
    LPWSTR name = nullptr;
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(Query<IFileSourceFilter>(reader.Get())->GetCurFile(&name, &type), S_OK);
    EXPECT_EQ(std::wstring(name), PlatformUtf8ToWide(file.string()));
    EXPECT_EQ(type.majortype, MEDIATYPE_Stream);
    // GetCurFile hands both the name and the type's format block to the caller, who must free
    // them.
    CoTaskMemFree(name);
    FreeMediaType(type);
}

TEST(AsyncReader, ReadsRangesAndHandsRequestsBackOnAFlush) {
    test::TempDir dir;
    ComPtr<IBaseFilter> reader = Reader();
    ASSERT_EQ(Load(reader.Get(), dir.Write("a.bin", "0123456789")), S_OK);
    ComPtr<IAsyncReader> bytes = ReaderPin(reader.Get());
    ASSERT_TRUE(bytes);
    LONGLONG total = 0;
    LONGLONG available = 0;
    ASSERT_EQ(bytes->Length(&total, &available), S_OK);
    EXPECT_EQ(total, 10);
    char text[8] = {};
    // Four bytes from offset 3 fill half of the zeroed buffer, so the text is already terminated
    // for the comparison.
    EXPECT_EQ(bytes->SyncRead(3, 4, reinterpret_cast<BYTE*>(text)), S_OK);
    EXPECT_EQ(std::string(text), "3456");
    // Bytes 8 to 12 reach past the end at 10: a short read is a success of its own kind, S_FALSE,
    // while a negative offset is an error.
    EXPECT_EQ(bytes->SyncRead(8, 4, reinterpret_cast<BYTE*>(text)), S_FALSE);
    EXPECT_EQ(bytes->SyncRead(-1, 4, reinterpret_cast<BYTE*>(text)), E_INVALIDARG);

    // Two buffers of 8 bytes, with alignment 1 and no prefix.
    ALLOCATOR_PROPERTIES props{2, 8, 1, 0};
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(bytes->RequestAllocator(nullptr, &props, allocator.Out()), S_OK);
    // GetBuffer hands out samples only while the allocator is committed.
    ASSERT_EQ(allocator->Commit(), S_OK);
    // Queues a read of the bytes from `from` up to `to`. The range travels as the sample's start
    // and stop times, in UNITS per byte, and `user` comes back with the finished request.
    auto request = [&](LONGLONG from, LONGLONG to, DWORD_PTR user) {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        REFERENCE_TIME start = from * UNITS;
        REFERENCE_TIME stop = to * UNITS;
        sample->SetTime(&start, &stop);
        HRESULT hr = bytes->Request(sample, user);
        // Drops only the caller's reference. The reader needs one of its own while the request
        // waits, and WaitForNext passes a reference on, which the test releases.
        sample->Release();
        return hr;
    };
    // Six bytes are asked for and fit the 8-byte buffer, but only bytes 6 to 9 exist, so the
    // sample ends up 4 long.
    ASSERT_EQ(request(6, 12, 7), S_OK);
    IMediaSample* done = nullptr;
    DWORD_PTR user = 0;
    EXPECT_EQ(bytes->WaitForNext(1000, &done, &user), S_FALSE);  // short: the file ends at 10
    EXPECT_EQ(user, 7u);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->GetActualDataLength(), 4);
    done->Release();
    // Nothing is queued any more, so a wait of 0 times out at once.
    EXPECT_EQ(bytes->WaitForNext(0, &done, &user), VFW_E_TIMEOUT);

    // A flush hands the waiting requests back unread and refuses new ones until it ends.
    ASSERT_EQ(request(0, 2, 9), S_OK);
    ASSERT_EQ(bytes->BeginFlush(), S_OK);
    // The tag still comes back with the unread sample, so a caller can tell which request was
    // given up.
    EXPECT_EQ(bytes->WaitForNext(1000, &done, &user), VFW_E_WRONG_STATE);
    EXPECT_EQ(user, 9u);
    ASSERT_TRUE(done);
    done->Release();
    // With the queue empty during a flush, even an endless wait has to return; otherwise the test
    // would hang here.
    EXPECT_EQ(bytes->WaitForNext(INFINITE, &done, &user), VFW_E_WRONG_STATE);
    EXPECT_EQ(request(0, 2, 1), VFW_E_WRONG_STATE);
    ASSERT_EQ(bytes->EndFlush(), S_OK);
    EXPECT_EQ(request(0, 2, 1), S_OK);
    EXPECT_EQ(bytes->WaitForNext(1000, &done, &user), S_OK);
    done->Release();
    allocator->Decommit();
}

TEST(AsyncReader, ConnectsOnlyToAPinThatPulls) {
    test::TempDir dir;
    ComPtr<IFilterGraph2> graph = MakeGraph();
    ComPtr<IBaseFilter> reader = Reader();
    ASSERT_EQ(Load(reader.Get(), dir.Write("a.bin", "0123456789")), S_OK);
    TestSinkOptions options;
    options.majors = {};
    ComPtr<TestSink> sink(new TestSink(options));
    // Both filters must be in the graph before ConnectDirect can join their pins.
    graph->AddFilter(reader.Get(), L"reader");
    graph->AddFilter(sink.Get(), L"sink");
    ComPtr<IPin> out;
    ASSERT_EQ(reader->FindPin(L"Output", out.Out()), S_OK);
    // The sink takes any type but waits for pushed samples: no connection.
    EXPECT_TRUE(FAILED(graph->ConnectDirect(out.Get(), sink->Pin(), nullptr)));
}

// A pulling input that, while the reader connects to it (the reader's lock held), has another
// thread ask the reader for its file's name, as a filter further down names its source for its log.
class AskingPin final : public CBasePin {
public:
    // The source is kept as a plain pointer, so its owner must outlive this pin and the thread
    // that may still be using it.
    AskingPin(CBaseFilter* filter, CCritSec* lock, IFileSourceFilter* source)
        : CBasePin(L"asking pin", filter, lock, nullptr, L"In", PINDIR_INPUT), source_(source) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    // Runs in the middle of the connection: it starts the question on another thread, gives it up
    // to ten seconds and only then lets the base class finish.
    HRESULT CompleteConnect(IPin* receivePin) override {
        // Kept past the connection: a reader that keeps its name behind its own lock answers
        // only once the connection has let go of it.
        asked_ = std::async(std::launch::async, [this] {
            LPWSTR file = nullptr;
            std::wstring name;
            if (SUCCEEDED(source_->GetCurFile(&file, nullptr))) {
                name = file;
                CoTaskMemFree(file);
            }
            return name;
        });
        // The deadline only guards against that wait.
        if (asked_.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            // Set only if the answer came in time. Otherwise it stays empty and the test fails on
            // the comparison instead of hanging.
            answered = asked_.get();
        }
        return CBasePin::CompleteConnect(receivePin);
    }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    std::wstring answered;

private:
    IFileSourceFilter* source_;
    // The future of std::async waits for its thread when destroyed. As a local it would do so
    // inside CompleteConnect, where that thread may be waiting for the connection to end.
    std::future<std::wstring> asked_;
};

// The smallest filter that can hold the asking pin; filter and pin share one lock.
class AskingFilter final : public CBaseFilter {
public:
    explicit AskingFilter(IFileSourceFilter* source)
        : CBaseFilter(L"asking", nullptr, &lock_, GUID_NULL), pin_(this, &lock_, source) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
    AskingPin& Pin() { return pin_; }

private:
    // Declared before the pin that points to it, so it is destroyed after it.
    CCritSec lock_;
    AskingPin pin_;
};

TEST(AsyncReader, AnswersItsFileWhileItConnects) {
    test::TempDir dir;
    std::filesystem::path file = dir.Write("a.bin", "0123456789");
    ComPtr<IBaseFilter> reader = Reader();
    ASSERT_EQ(Load(reader.Get(), file), S_OK);
    // Declared before the asking filter, so it is released after it and the pin's plain pointer
    // stays valid.
    ComPtr<IFileSourceFilter> source = Query<IFileSourceFilter>(reader.Get());
    ComPtr<AskingFilter> asking(new AskingFilter(source.Get()));
    ComPtr<IPin> out;
    ASSERT_EQ(reader->FindPin(L"Output", out.Out()), S_OK);
    // Connects without a graph, so the reader's pin calls the asking pin directly and the answer
    // is already stored when this returns.
    ASSERT_EQ(out->Connect(&asking->Pin(), nullptr), S_OK);
    EXPECT_EQ(asking->Pin().answered, PlatformUtf8ToWide(file.string()));
    // No graph is there to undo the connection, so each end is disconnected by hand.
    EXPECT_EQ(out->Disconnect(), S_OK);
    EXPECT_EQ(asking->Pin().Disconnect(), S_OK);
}

}  // namespace
