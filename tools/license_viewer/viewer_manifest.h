// The manifest of the test parent, set up for the page it shows.
#pragma once

#include "package_manifest.h"

// `url` must outlive the run.
void UseLicensePage(LPCWSTR url);
