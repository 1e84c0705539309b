// The one run state of the command; its start values are in run_state.h.
#include "run_state.h"

RunState run;
