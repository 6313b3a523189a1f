#pragma once
// The interfaces of the filter graph: filters, pins, enumerators, samples and allocators, clocks,
// seeking, control and events. Every operation reports an HRESULT and never throws; interface
// pointers handed back through out-parameters carry a reference the caller releases.

#include "platform/graph/com_base.h"
#include "platform/graph/graph_types.h"

struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IEnumFilters;
struct IMemAllocator;
struct IReferenceClock;
struct IMediaSample;

#define REELSMITH_NO_DELETE(type) \
protected:                        \
    ~type() = default

struct IPin : IUnknown {
    // Output pins only: connects to receivePin with a type that agrees with the partial type mt
    // (null: any). VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED, VFW_E_NO_ACCEPTABLE_TYPES.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
    // Input pins: accepts the connection an output pin offers with the full type mt.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
    // S_FALSE when not connected. Breaks only this end.
    virtual HRESULT Disconnect() = 0;
    // VFW_E_NOT_CONNECTED when unconnected.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    // *id in task memory.
    virtual HRESULT QueryId(LPWSTR* id) = 0;
    // S_OK when the pin would take the type now, S_FALSE otherwise.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** e) = 0;
    virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
    // Streaming calls, on the thread that streams (EndOfStream, NewSegment) or that seeks (flush).
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
    REELSMITH_NO_DELETE(IPin);
};

struct IEnumPins : IUnknown {
    // S_FALSE when fewer than count were left; VFW_E_ENUM_OUT_OF_SYNC when the pins changed.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** e) = 0;
    REELSMITH_NO_DELETE(IEnumPins);
};

struct IEnumMediaTypes : IUnknown {
    // Each type returned is allocated with CreateMediaType; the caller frees it with
    // DeleteMediaType.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** e) = 0;
    REELSMITH_NO_DELETE(IEnumMediaTypes);
};

struct IEnumFilters : IUnknown {
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** e) = 0;
    REELSMITH_NO_DELETE(IEnumFilters);
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    REELSMITH_NO_DELETE(IPersist);
};

struct IMediaFilter : IPersist {
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // start: the reference time that stream time 0 corresponds to.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    // VFW_S_STATE_INTERMEDIATE while the state is still changing; *state is the target state.
    // VFW_S_CANT_CUE, paused: the filter cannot give some stream its first sample before running
    // (a source whose stream starts further on than it reads ahead), so that the graph runs
    // without waiting for that stream's renderer.
    virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
    REELSMITH_NO_DELETE(IMediaFilter);
};

struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins** e) = 0;
    // VFW_E_NOT_FOUND when no pin has the id.
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // Called by the graph when the filter joins (graph set) or leaves (graph null) it. The filter
    // keeps no reference on the graph.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;
    REELSMITH_NO_DELETE(IBaseFilter);
};

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;
    REELSMITH_NO_DELETE(IAMovieSetup);
};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual long GetSize() = 0;
    // VFW_E_SAMPLE_TIME_NOT_SET without times; VFW_S_NO_STOP_TIME (S_FALSE here) with a start only.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    // Null start clears the times.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    // S_OK when set, S_FALSE when not.
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL value) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL value) = 0;
    virtual long GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW beyond the buffer's size.
    virtual HRESULT SetActualDataLength(long length) = 0;
    // S_FALSE and *type null when the sample carries no type change; else a type the caller
    // frees with DeleteMediaType.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL value) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
    REELSMITH_NO_DELETE(IMediaSample);
};

struct IMediaSample2 : IMediaSample {
    // Copies the first size bytes of the sample's AM_SAMPLE2_PROPERTIES.
    virtual HRESULT GetProperties(DWORD size, BYTE* properties) = 0;
    virtual HRESULT SetProperties(DWORD size, const BYTE* properties) = 0;
    REELSMITH_NO_DELETE(IMediaSample2);
};

struct IMemAllocator : IUnknown {
    // VFW_E_ALREADY_COMMITTED while committed, VFW_E_BUFFERS_OUTSTANDING while samples are out.
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Commit() = 0;
    // Wakes every GetBuffer that waits; the memory goes when the last sample comes back.
    virtual HRESULT Decommit() = 0;
    // Blocks until a buffer is free; VFW_E_NOT_COMMITTED when decommitted (also while waiting).
    // Any thread.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                              DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
    REELSMITH_NO_DELETE(IMemAllocator);
};

struct IMemInputPin : IUnknown {
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    // On the upstream streaming thread. S_FALSE: send no more until the next flush or seek.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveMultiple(IMediaSample** samples, long count, long* processed) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
    REELSMITH_NO_DELETE(IMemInputPin);
};

struct IReferenceClock : IUnknown {
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
    REELSMITH_NO_DELETE(IReferenceClock);
};

struct IMediaSeeking : IUnknown {
    virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
    // S_OK when all are supported, S_FALSE when some, E_FAIL when none.
    virtual HRESULT CheckCapabilities(DWORD* capabilities) = 0;
    virtual HRESULT IsFormatSupported(const GUID* format) = 0;
    virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
    virtual HRESULT GetTimeFormat(GUID* format) = 0;
    virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
    virtual HRESULT SetTimeFormat(const GUID* format) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                      const GUID* sourceFormat) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                 DWORD stopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double* rate) = 0;
    virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;
    REELSMITH_NO_DELETE(IMediaSeeking);
};

// Late binding is not offered: every implementation here answers E_NOTIMPL.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, DWORD lcid, void** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPWSTR* names, UINT count, DWORD lcid, long* ids) = 0;
    virtual HRESULT Invoke(long id, REFIID iid, DWORD lcid, WORD flags, void* params, void* result,
                           void* exception, UINT* argError) = 0;
    REELSMITH_NO_DELETE(IDispatch);
};

using REFTIME = double;  // seconds

struct IMediaPosition : IDispatch {
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
    virtual HRESULT get_StopTime(REFTIME* time) = 0;
    virtual HRESULT put_StopTime(REFTIME time) = 0;
    virtual HRESULT get_PrerollTime(REFTIME* time) = 0;
    virtual HRESULT put_PrerollTime(REFTIME time) = 0;
    virtual HRESULT put_Rate(double rate) = 0;
    virtual HRESULT get_Rate(double* rate) = 0;
    virtual HRESULT CanSeekForward(long* can) = 0;
    virtual HRESULT CanSeekBackward(long* can) = 0;
    REELSMITH_NO_DELETE(IMediaPosition);
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // VFW_S_STATE_INTERMEDIATE when the change is still pending after msTimeout; *state is then
    // the target state. VFW_S_CANT_CUE when a filter cannot give a stream its first sample before
    // running (IMediaFilter::GetState).
    virtual HRESULT GetState(long msTimeout, OAFilterState* state) = 0;
    virtual HRESULT StopWhenReady() = 0;
    REELSMITH_NO_DELETE(IMediaControl);
};

struct IMediaEvent : IUnknown {
    // A handle that is set while events are queued (the graph's own event object).
    virtual HRESULT GetEventHandle(LONG_PTR* handle) = 0;
    // E_ABORT when no event arrives within msTimeout. Free the parameters with FreeEventParams.
    virtual HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) = 0;
    virtual HRESULT WaitForCompletion(long msTimeout, long* code) = 0;
    virtual HRESULT CancelDefaultHandling(long code) = 0;
    virtual HRESULT RestoreDefaultHandling(long code) = 0;
    virtual HRESULT FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) = 0;
    REELSMITH_NO_DELETE(IMediaEvent);
};

struct IMediaEventEx : IMediaEvent {
    // Posts message (wParam 0, lParam instance) to the window whenever an event is queued, from
    // whatever thread queued it. A null window stops the posting.
    virtual HRESULT SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance) = 0;
    virtual HRESULT SetNotifyFlags(long flags) = 0;
    virtual HRESULT GetNotifyFlags(long* flags) = 0;
    REELSMITH_NO_DELETE(IMediaEventEx);
};

struct IMediaEventSink : IUnknown {
    // Any thread.
    virtual HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) = 0;
    REELSMITH_NO_DELETE(IMediaEventSink);
};

struct IFilterGraph : IUnknown {
    // VFW_S_DUPLICATE_NAME when the name was taken and another was made up.
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    // Disconnects both ends of every connected pin of the filter first. VFW_E_NOT_FOUND.
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** e) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) = 0;
    // Breaks and remakes the pin's connection. Asked from inside a connection (a pin's
    // CompleteConnect), it is done once that connection returns.
    virtual HRESULT Reconnect(IPin* pin) = 0;
    // Disconnects this end only.
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
    REELSMITH_NO_DELETE(IFilterGraph);
};

struct IGraphBuilder : IFilterGraph {
    // Direct first, then through filters in the graph, then through registered filters.
    virtual HRESULT Connect(IPin* out, IPin* in) = 0;
    virtual HRESULT Render(IPin* out) = 0;
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
    virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) = 0;
    virtual HRESULT SetLogFile(DWORD_PTR file) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
    REELSMITH_NO_DELETE(IGraphBuilder);
};

struct IFilterGraph2 : IGraphBuilder {
    virtual HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) = 0;
    REELSMITH_NO_DELETE(IFilterGraph2);
};

struct IFileSourceFilter : IUnknown {
    virtual HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* mt) = 0;
    // *file in task memory; mt may be null.
    virtual HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) = 0;
    REELSMITH_NO_DELETE(IFileSourceFilter);
};

struct IAMStreamSelect : IUnknown {
    virtual HRESULT Count(DWORD* count) = 0;
    // Every out-parameter may be null. *mediaType: free with DeleteMediaType; *name: task memory;
    // *object and *extra: with a reference.
    virtual HRESULT Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid,
                         DWORD* group, LPWSTR* name, IUnknown** object, IUnknown** extra) = 0;
    virtual HRESULT Enable(long index, DWORD flags) = 0;
    REELSMITH_NO_DELETE(IAMStreamSelect);
};

struct IPinConnection : IUnknown {
    virtual HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* mt) = 0;
    // The pin sets event at its next end of stream instead of passing it on.
    virtual HRESULT NotifyEndOfStream(HANDLE event) = 0;
    virtual HRESULT IsEndPin() = 0;
    virtual HRESULT DynamicDisconnect() = 0;
    REELSMITH_NO_DELETE(IPinConnection);
};

struct IQualityControl : IUnknown {
    virtual HRESULT Notify(IBaseFilter* self, Quality q) = 0;
    virtual HRESULT SetSink(IQualityControl* sink) = 0;
    REELSMITH_NO_DELETE(IQualityControl);
};

struct IAMGraphBuilderCallback : IUnknown {
    // A failure keeps the filter out of the connection being built.
    virtual HRESULT SelectedFilter(void* moniker) = 0;
    virtual HRESULT CreatedFilter(IBaseFilter* filter) = 0;
    REELSMITH_NO_DELETE(IAMGraphBuilderCallback);
};

struct IObjectWithSite : IUnknown {
    virtual HRESULT SetSite(IUnknown* site) = 0;
    virtual HRESULT GetSite(REFIID iid, void** site) = 0;
    REELSMITH_NO_DELETE(IObjectWithSite);
};

struct IStream : IUnknown {
    virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
    REELSMITH_NO_DELETE(IStream);
};

struct IPersistStream : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULONGLONG* size) = 0;
    REELSMITH_NO_DELETE(IPersistStream);
};

struct IBasicAudio : IUnknown {
    // Volume in hundredths of a decibel, -10000 (silent) to 0 (full). E_INVALIDARG out of range.
    virtual HRESULT put_Volume(long volume) = 0;
    virtual HRESULT get_Volume(long* volume) = 0;
    virtual HRESULT put_Balance(long balance) = 0;
    virtual HRESULT get_Balance(long* balance) = 0;
    REELSMITH_NO_DELETE(IBasicAudio);
};

struct IBasicVideo : IUnknown {
    // The native size of the video, in pixels. VFW_E_NOT_CONNECTED before a connection.
    virtual HRESULT get_VideoWidth(long* width) = 0;
    virtual HRESULT get_VideoHeight(long* height) = 0;
    virtual HRESULT GetVideoSize(long* width, long* height) = 0;
    REELSMITH_NO_DELETE(IBasicVideo);
};

// The byte stream of a file source, read by the filter connected to it (pull model). Positions of
// requested samples are in bytes times UNITS (SetTime), as the request's start and stop.
struct IAsyncReader : IUnknown {
    // The reader decides the allocator of the connection; props gives the reader's wishes.
    virtual HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                     IMemAllocator** actual) = 0;
    // Queues a read into sample (its times name the range); user comes back with it.
    virtual HRESULT Request(IMediaSample* sample, DWORD_PTR user) = 0;
    // The next finished request. VFW_E_TIMEOUT, or VFW_E_WRONG_STATE while flushing (the sample
    // comes back unread, with its user value). S_FALSE when the read was short (end of file).
    virtual HRESULT WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) = 0;
    virtual HRESULT SyncReadAligned(IMediaSample* sample) = 0;
    // S_FALSE when fewer than length bytes were left.
    virtual HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
    virtual HRESULT Length(LONGLONG* total, LONGLONG* available) = 0;
    // Between the two, requests fail and waiting ends.
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    REELSMITH_NO_DELETE(IAsyncReader);
};

// Chapters of a source.
inline constexpr long AM_EXSEEK_MARKERSEEK = 0x10;
struct IAMExtendedSeeking : IUnknown {
    virtual HRESULT get_ExSeekCapabilities(long* capabilities) = 0;
    virtual HRESULT get_MarkerCount(long* count) = 0;
    // The marker before the current position (1-based); E_FAIL without markers.
    virtual HRESULT get_CurrentMarker(long* marker) = 0;
    // Markers count from 1. E_INVALIDARG out of range.
    virtual HRESULT GetMarkerTime(long marker, double* seconds) = 0;
    // *name in task memory; S_FALSE and null when the marker has no name.
    virtual HRESULT GetMarkerName(long marker, LPWSTR* name) = 0;
    REELSMITH_NO_DELETE(IAMExtendedSeeking);
};

// What a renderer presented, kept once asked for: each sample's start (stream time) and the stream
// time on the graph's clock when it was shown or played (-1 when the graph runs without a clock).
struct RenderedSample {
    REFERENCE_TIME start;
    REFERENCE_TIME stop;
    REFERENCE_TIME presented;
};
struct IRenderedSamples : IUnknown {
    // Starts (or ends) keeping the record; starting clears it.
    virtual HRESULT Record(BOOL on) = 0;
    // Copies up to max entries from index first; *count gets the number copied.
    virtual HRESULT Read(long first, long max, RenderedSample* samples, long* count) = 0;
    // Running, the clock time the renderer waits for, with a sample or the end of the stream in
    // hand (S_OK), or the largest time once the end was signalled; S_FALSE while it waits for no
    // time (rendering, waiting for its input, paused or stopped). A clock moved by hand steps to
    // the earliest of these once every renderer waits, so that none is ever late.
    virtual HRESULT WaitingFor(REFERENCE_TIME* time) = 0;
    REELSMITH_NO_DELETE(IRenderedSamples);
};

#undef REELSMITH_NO_DELETE

REELSMITH_INTERFACE_ID(IPin, 0xDA3CA27E, 0x0CDE, 0x42E3, 0xA1, 0x8E, 0xE6, 0x7B, 0x42, 0xD0, 0xD5,
                       0xCA);
REELSMITH_INTERFACE_ID(IEnumPins, 0x2737DB6E, 0x2FCD, 0x4348, 0xBC, 0x0F, 0xE3, 0x88, 0xCA, 0xC6,
                       0xF1, 0xBB);
REELSMITH_INTERFACE_ID(IEnumMediaTypes, 0x3344090F, 0x1A19, 0x408A, 0xB1, 0xDC, 0x52, 0x0A, 0x53,
                       0xCB, 0xA0, 0x06);
REELSMITH_INTERFACE_ID(IEnumFilters, 0x77BD4EC1, 0x23C5, 0x4988, 0x99, 0xE1, 0x8C, 0xB0, 0xE0, 0xBD,
                       0x97, 0xB7);
REELSMITH_INTERFACE_ID(IPersist, 0x19C015D0, 0x990B, 0x447C, 0x91, 0xD9, 0x04, 0x08, 0x5A, 0x7C,
                       0xF4, 0xC6);
REELSMITH_INTERFACE_ID(IMediaFilter, 0xEB80831A, 0xAA04, 0x45CC, 0x87, 0x1E, 0xD1, 0x02, 0x66, 0xC7,
                       0x58, 0x19);
REELSMITH_INTERFACE_ID(IBaseFilter, 0x23C241A8, 0xC5E9, 0x4F72, 0xAB, 0xA3, 0x36, 0x0D, 0xAF, 0xDC,
                       0xBB, 0x7D);
REELSMITH_INTERFACE_ID(IAMovieSetup, 0x17102CB1, 0x951E, 0x4889, 0xB3, 0xD5, 0x68, 0x6A, 0xE1, 0x3F,
                       0x50, 0x6B);
REELSMITH_INTERFACE_ID(IMediaSample, 0xA6AEC13D, 0x8FE1, 0x4203, 0xB5, 0x05, 0xF3, 0xE7, 0x4A, 0xFA,
                       0x3D, 0xD4);
REELSMITH_INTERFACE_ID(IMediaSample2, 0xAEC17C00, 0xF1E3, 0x4286, 0x8D, 0x5D, 0x52, 0xA1, 0x63,
                       0x91, 0x17, 0x6C);
REELSMITH_INTERFACE_ID(IMemAllocator, 0x4B13F289, 0x1885, 0x4574, 0x85, 0x2A, 0x9D, 0x6F, 0x54,
                       0x44, 0x2B, 0xBD);
REELSMITH_INTERFACE_ID(IMemInputPin, 0xEC448E5D, 0xB5A8, 0x4CE1, 0xAF, 0xE3, 0x53, 0x0F, 0x54, 0xF7,
                       0xD6, 0x8E);
REELSMITH_INTERFACE_ID(IReferenceClock, 0x81836CBA, 0xA754, 0x4D7C, 0x9A, 0x0C, 0x8A, 0x17, 0x1C,
                       0xE4, 0xF7, 0x04);
REELSMITH_INTERFACE_ID(IMediaSeeking, 0xF4BB3A00, 0x7F2B, 0x42E8, 0x98, 0xB0, 0xC7, 0x7C, 0x38,
                       0x07, 0x3B, 0x7B);
REELSMITH_INTERFACE_ID(IDispatch, 0x0D352130, 0x47A8, 0x4446, 0x8D, 0x4A, 0xD2, 0x9C, 0x4C, 0x49,
                       0x6C, 0xAA);
REELSMITH_INTERFACE_ID(IMediaPosition, 0x5D84A190, 0xD41C, 0x45B0, 0x9D, 0xA9, 0xED, 0x37, 0x76,
                       0xA9, 0x07, 0x6B);
REELSMITH_INTERFACE_ID(IMediaControl, 0xFA3637E0, 0x7622, 0x408C, 0x9A, 0x16, 0x67, 0x7C, 0x49,
                       0x36, 0x10, 0x19);
REELSMITH_INTERFACE_ID(IMediaEvent, 0xA5DE2397, 0x6952, 0x4869, 0xBD, 0x8F, 0x36, 0x79, 0x04, 0xDD,
                       0x98, 0xCA);
REELSMITH_INTERFACE_ID(IMediaEventEx, 0x34C3B6F6, 0x9E8E, 0x40BD, 0x99, 0x3F, 0x7E, 0xA7, 0xBB,
                       0xD4, 0x0C, 0xA5);
REELSMITH_INTERFACE_ID(IMediaEventSink, 0xFD704B66, 0x5834, 0x40F6, 0x9A, 0x71, 0x5A, 0x0D, 0xDA,
                       0x5A, 0x5B, 0x5C);
REELSMITH_INTERFACE_ID(IFilterGraph, 0xC06054A4, 0x6037, 0x4B0C, 0x9B, 0x8C, 0x1B, 0x50, 0x31, 0x3E,
                       0x3F, 0xE1);
REELSMITH_INTERFACE_ID(IGraphBuilder, 0xFD01F96A, 0x2DC8, 0x4541, 0x85, 0x3A, 0xAF, 0x87, 0x9F,
                       0x88, 0x19, 0xE7);
REELSMITH_INTERFACE_ID(IFilterGraph2, 0x0E072653, 0xC245, 0x4CB5, 0x8D, 0x55, 0x12, 0xD5, 0x49,
                       0xFD, 0x28, 0xC8);
REELSMITH_INTERFACE_ID(IFileSourceFilter, 0x6A20419F, 0x1EC4, 0x49E2, 0x84, 0xEA, 0x80, 0x7C, 0xF3,
                       0xED, 0xFB, 0xC5);
REELSMITH_INTERFACE_ID(IAMStreamSelect, 0x7E88AD52, 0x305E, 0x4C6C, 0x90, 0x4C, 0x68, 0xD8, 0xF0,
                       0x11, 0x85, 0xDB);
REELSMITH_INTERFACE_ID(IPinConnection, 0x653A6976, 0x58E2, 0x4081, 0x9C, 0xA2, 0x21, 0x07, 0x35,
                       0x96, 0xE2, 0x9A);
REELSMITH_INTERFACE_ID(IQualityControl, 0xFE7C37F8, 0x64A8, 0x4D7E, 0x84, 0x6C, 0x04, 0x4A, 0xFE,
                       0x0A, 0xBA, 0xC9);
REELSMITH_INTERFACE_ID(IAMGraphBuilderCallback, 0xC805A0DA, 0xA516, 0x465F, 0x82, 0x0F, 0x9E, 0xD3,
                       0xA3, 0x69, 0xB0, 0x7F);
REELSMITH_INTERFACE_ID(IObjectWithSite, 0xCAD44882, 0x804E, 0x4B45, 0x91, 0xB7, 0xD8, 0x09, 0x01,
                       0x33, 0x27, 0x48);
REELSMITH_INTERFACE_ID(IStream, 0x80073367, 0xA27F, 0x4F51, 0xBF, 0x13, 0x68, 0x44, 0x91, 0x6A,
                       0x2F, 0xF1);
REELSMITH_INTERFACE_ID(IPersistStream, 0x4A269E15, 0x6CE7, 0x4644, 0xB6, 0x8C, 0x3E, 0x46, 0x5D,
                       0x68, 0xA4, 0x82);
REELSMITH_INTERFACE_ID(IBasicAudio, 0x24241DF1, 0xC15B, 0x4645, 0xB5, 0x7F, 0xF2, 0xC4, 0xDF, 0xE5,
                       0x2A, 0xEC);
REELSMITH_INTERFACE_ID(IBasicVideo, 0xA74CA417, 0x595B, 0x4F53, 0xBA, 0x13, 0x91, 0xC3, 0x34, 0x73,
                       0xD9, 0xEA);
REELSMITH_INTERFACE_ID(IAsyncReader, 0x10995828, 0x0B9A, 0x4DD2, 0xBF, 0x83, 0xED, 0x85, 0xD0, 0xB1,
                       0x5B, 0xDD);
REELSMITH_INTERFACE_ID(IAMExtendedSeeking, 0x3FE93AB5, 0x59BA, 0x4CBF, 0x8C, 0x45, 0x6A, 0xFE, 0x8C,
                       0x23, 0xF9, 0xBF);
REELSMITH_INTERFACE_ID(IRenderedSamples, 0xFC40FF4E, 0xE9CA, 0x4461, 0xB1, 0xE1, 0x14, 0x2B, 0x5C,
                       0x2F, 0x7E, 0xDE);
