// The product version of each language library built from this folder.
#include "platform/product_version_stamp.h"

REELSMITH_STAMP_PRODUCT_VERSION();
