// orvo-pedals-gl-check: runs the monitor's GL start-up and ends with its outcome as the exit
// status (GlStartupExitCode), which the program beside it turns into its one message.
#include "app/gl_check/gl_steps.h"

int main() { return app::GlStartupExitCode(app::RunGlSteps()); }
