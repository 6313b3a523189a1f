// The splitter library: the splitter source and the splitter.
#include "externals/lav/lav_log.h"
#include "externals/lav/splitter/c_lav_splitter.h"
#include "platform/graph/c_class_factory.h"
#include "platform/product_version_stamp.h"

REELSMITH_STAMP_PRODUCT_VERSION();
REELSMITH_EXPORT_LOG_ROUTE()

namespace {

const FactoryTemplate kClasses[] = {
    {&CLSID_LAVSplitterSource, &CLavSplitter::CreateSource},
    {&CLSID_LAVSplitter, &CLavSplitter::CreateSplitter},
};

}  // namespace

// COM looks this entry point up by its exported name, hence the C linkage. Only the class ids
// listed in kClasses are offered, so a new filter needs a row there.
extern "C" REELSMITH_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out);
}
