// The platform library gains its services as the code that uses them is written; this unit keeps
// the library non-empty until then.
#include "platform/win_types.h"
