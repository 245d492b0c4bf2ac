// The records are plain data; this file keeps the library non-empty until the
// JSON form and the store join it.
#include "settings/records.h"
