#pragma once
// The class objects of a filter library: its DllGetClassObject answers from a table of the classes
// it serves.
//
//     const FactoryTemplate kClasses[] = {{&CLSID_Mine, &CMine::CreateInstance}};
//     extern "C" REELSMITH_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** out)
//     { return GetClassObject(kClasses, c, i, out); }

#include <span>

#include "platform/graph/com_base.h"

#define REELSMITH_EXPORT __attribute__((visibility("default")))

struct FactoryTemplate {
    const CLSID* clsid;
    HRESULT (*create)(IUnknown* outer, REFIID iid, void** out);
};

// A class object (IClassFactory) for the table's entry of clsid. CLASS_E_CLASSNOTAVAILABLE for a
// class the table lacks; E_NOINTERFACE for an iid other than IUnknown or IClassFactory.
HRESULT GetClassObject(std::span<const FactoryTemplate> classes, REFCLSID clsid, REFIID iid,
                       void** out);
