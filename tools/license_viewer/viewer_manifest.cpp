// The test parent's manifest: a title, a cancel report, and the page chosen on the command line.
#include "viewer_manifest.h"

namespace {

PackageManifest g_viewerManifest{};

}  // namespace

const PackageManifest* g_manifest = &g_viewerManifest;

void UseLicensePage(LPCWSTR url) {
    g_viewerManifest.windowTitle = "velkan_kdrn";
    g_viewerManifest.statCancelInstall = "license_viewer/3 cancelinstall";
    g_viewerManifest.webPageUrl = url;
    g_viewerManifest.webPageMode = TEXT("1");
}
