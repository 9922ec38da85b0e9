// Prepares the web engine before the application object exists (see the header).
#include "support/web_engine_environment.h"
