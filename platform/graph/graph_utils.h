#pragma once
// Free functions over graphs, filters and pins that every graph user shares: the graph manager,
// the filter libraries, the player's graph stages and filters. They need only the framework base,
// hold no state and show or log nothing; failures come back as HRESULTs or empty results. Every
// pointer they hand back carries its own reference (a ComPtr), so it stays valid even when its
// filter leaves the graph. What needs the object runtime is in graph_runtime_utils.h.

#include <string>
#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

// False when the pin cannot tell its direction.
bool PinHasDirection(IPin* pin, PIN_DIRECTION direction);
bool PinIsConnected(IPin* pin);
// The first pin of that direction, with a reference. E_POINTER, or E_FAIL when none.
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** out);
ComPtr<IPin> GetInputPin(IBaseFilter* filter);
ComPtr<IPin> GetOutputPin(IBaseFilter* filter);
// Zeroes the counts, then counts pins by direction and the connected ones; returns inputs +
// outputs. Every count pointer may be null.
int CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs, int* connectedInputs,
                    int* connectedOutputs);
// Takes the filter out of the graph when none of its pins is connected.
void RemoveIfUnconnected(IFilterGraph2* graph, IBaseFilter* filter);
// The pin connected to the filter's first connected input (only input, when given); empty when
// none.
ComPtr<IPin> UpstreamPinOf(IBaseFilter* filter, IPin* input);
ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter, IPin* input);
ComPtr<IBaseFilter> FilterOfPin(IPin* pin);
// Empty for a null pin or a failed query.
std::wstring PinName(IPin* pin);
ComPtr<IPin> FirstFreeInputPin(IBaseFilter* filter);
// The first filter without an output pin whose first input is connected with video, with a
// reference. E_POINTER, or E_FAIL when none.
HRESULT FindVideoRenderer(IFilterGraph2* graph, IBaseFilter** out);
// The first filter of that class in the graph; empty when none (or for a null graph).
ComPtr<IBaseFilter> FindFilterOfClass(IFilterGraph2* graph, REFCLSID clsid);
// Duration (or current position) in 100 ns units, switching the interface to media time for the
// read and back afterwards. E_NOINTERFACE when it cannot use media time.
HRESULT GetSeekingTime(IMediaSeeking* seeking, REFERENCE_TIME* out, bool duration);
// The pin's types, one per (major type, subtype); empty for a null pin or a failed enumeration.
void DistinctMediaTypes(IPin* pin, std::vector<CMediaType>* types);
// The first of DistinctMediaTypes with a major type. E_FAIL when none.
HRESULT FirstMediaType(IPin* pin, CMediaType* out);
// "{...}" text of a GUID; the text of GUID_NULL when it cannot be made.
std::wstring GuidToString(REFGUID guid);
