#pragma once
// Free functions over graphs, filters and pins that the graph stages, the graph control, the
// stream menu and the stream switcher share. They hold no state and show or log nothing; failures
// come back as HRESULTs or empty results. Every pointer they hand back carries its own reference
// (a ComPtr), so it stays valid even when its filter leaves the graph.

#include <string>
#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

// The class of the audio switcher filter, which FindAudioSwitcher looks for.
REELSMITH_GUID(CLSID_DsAudioSwitcherFilter, 0x02DB0DB6, 0x7256, 0x4572, 0x89, 0x53, 0x17, 0xD9, 0xDF, 0x18, 0x75, 0xB1);

// Registers graph in the running object table under "FilterGraph <pointer> pid <pid><suffix>".
// *cookie is 0 on failure.
HRESULT AddGraphToRot(IUnknown* graph, DWORD* cookie, const wchar_t* suffix);
// S_FALSE for cookie 0; otherwise revokes it and sets it to 0 whatever the result.
HRESULT RemoveGraphFromRot(DWORD* cookie);
// Writes the graph's IPersistStream listing to path, replacing the file only once the listing is
// complete. E_NOINTERFACE when the graph cannot save itself.
HRESULT SaveGraphFile(IFilterGraph2* graph, const wchar_t* path);

// The first pin of that direction, with a reference. E_POINTER, or E_FAIL when none.
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** out);
ComPtr<IPin> GetInputPin(IBaseFilter* filter);
ComPtr<IPin> GetOutputPin(IBaseFilter* filter);
// Zeroes the counts, then counts pins by direction and the connected ones; returns inputs +
// outputs. Every count pointer may be null.
int CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs, int* connectedInputs, int* connectedOutputs);
// Takes the filter out of the graph when none of its pins is connected.
void RemoveIfUnconnected(IFilterGraph2* graph, IBaseFilter* filter);
// The pin connected to the filter's first connected input (only input, when given); empty when none.
ComPtr<IPin> UpstreamPinOf(IBaseFilter* filter, IPin* input);
ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter, IPin* input);
ComPtr<IBaseFilter> FilterOfPin(IPin* pin);
// Empty for a null pin or a failed query.
std::wstring PinName(IPin* pin);
ComPtr<IPin> FirstFreeInputPin(IBaseFilter* filter);
// The first filter without an output pin whose first input is connected with video, with a
// reference. E_POINTER, or E_FAIL when none.
HRESULT FindVideoRenderer(IFilterGraph2* graph, IBaseFilter** out);
ComPtr<IBaseFilter> FindAudioSwitcher(IFilterGraph2* graph);
// Duration (or current position) in 100 ns units, switching the interface to media time for the
// read and back afterwards. E_NOINTERFACE when it cannot use media time.
HRESULT GetSeekingTime(IMediaSeeking* seeking, REFERENCE_TIME* out, bool duration);
// The pin's types, one per (major type, subtype); empty for a null pin or a failed enumeration.
void DistinctMediaTypes(IPin* pin, std::vector<CMediaType>* types);
// The first of DistinctMediaTypes with a major type. E_FAIL when none.
HRESULT FirstMediaType(IPin* pin, CMediaType* out);
// "{...}" text of a GUID; the text of GUID_NULL when it cannot be made.
std::wstring GuidToString(REFGUID guid);
HRESULT CreateRegisteredFilter(REFCLSID clsid, IBaseFilter** out);
