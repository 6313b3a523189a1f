#pragma once
// The process's table of running objects by item name, where a graph can be registered for a
// viewer to find. A registration keeps its object alive until it is revoked. Any thread.

#include "platform/graph/com_base.h"

// *cookie: a non-zero key for RotRevoke. E_POINTER for null arguments.
HRESULT RotRegister(LPCWSTR itemName, IUnknown* object, DWORD* cookie);
// E_INVALIDARG for a cookie that is not registered.
HRESULT RotRevoke(DWORD cookie);
// The registered object with a reference; E_FAIL when none has that name.
HRESULT RotGetObject(LPCWSTR itemName, IUnknown** object);
