// The tools that show the installer's windows (the gallery, the skin sheet) install nothing, but
// those windows link the engine, which reads a build's manifest. An empty one: no texts, no
// payload, no client to start.
#include "package_manifest.h"

namespace {

const PackageManifest kEmptyManifest{};

}  // namespace

const PackageManifest* g_manifest = &kEmptyManifest;
