#include "ui_run.h"

#include <cstdio>

// The wizard's windows are not part of this build yet: say so and end.
int RunInteractive(HINSTANCE, LPWSTR, int) {
    std::fprintf(stderr, "velkan_setup: the setup wizard is not available in this build; "
                         "use /s for a silent install.\n");
    return 2;
}
