// Times the installer's payload step (88 files, about 22 MB, written from the mapped image)
// against tar extracting the same files from an uncompressed archive, alternating the two in one
// run, and prints the ratio of the medians. Goal: the payload step is no slower than tar.
//
// usage: payload_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "install_session.h"
#include "package_manifest.h"
#include "payload.h"
#include "winhost/host.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, WCHAR** argv) {
    int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 7;
    char pattern[] = "/tmp/payload-bench-XXXXXX";
    std::string work = mkdtemp(pattern);
    setenv("WINHOST_ROOT", (work + "/machine").c_str(), 1);
    winhost::ResetMachineForTests();
    const std::string driveC = winhost::MachineRoot() + "/drive_c";

    // The same files in one archive, in the payload's order; entries without a resource are
    // empty files, as the installer writes them.
    const ManifestTable& table = g_manifest->payloadFileTable;
    std::string list = work + "/files.txt";
    std::string source = work + "/source";
    FILE* names = std::fopen(list.c_str(), "w");
    for (int i = 0; i < table.count; ++i) {
        fs::path from = fs::path(PAYLOAD_STAGE) / table.entries[i];
        fs::path to = fs::path(source) / table.entries[i];
        fs::create_directories(to.parent_path());
        if (fs::exists(from)) {
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        } else {
            std::fclose(std::fopen(to.c_str(), "w"));
        }
        std::fprintf(names, "%s\n", table.entries[i]);
    }
    std::fclose(names);
    std::string archive = work + "/payload.tar";
    std::string make = "tar -cf '" + archive + "' -C '" + source + "' -T '" + list + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "payload_bench: tar could not make the archive\n");
        return 1;
    }

    std::vector<double> payload, tar;
    for (int round = 0; round < rounds; ++round) {
        std::string name = "run" + std::to_string(round);
        std::snprintf(InstallSession::installPath, sizeof InstallSession::installPath, "C:/bench/%s/", name.c_str());
        auto start = std::chrono::steady_clock::now();
        ExtractPayload();
        payload.push_back(Seconds(start));

        std::string target = work + "/tar/" + name;
        fs::create_directories(target);
        std::string extract = "tar -xf '" + archive + "' -C '" + target + "'";
        start = std::chrono::steady_clock::now();
        if (std::system(extract.c_str()) != 0) return 1;
        tar.push_back(Seconds(start));
    }
    uintmax_t bytes = 0;
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(driveC + "/bench/run0")) {
        if (e.is_regular_file()) {
            bytes += e.file_size();
            ++files;
        }
    }
    double p = Median(payload), t = Median(tar);
    std::printf("payload step: %zu files, %.1f MB, median of %d rounds\n", files, bytes / 1048576.0, rounds);
    std::printf("  payload step  %8.2f ms\n", p * 1000);
    std::printf("  tar -xf       %8.2f ms\n", t * 1000);
    std::printf("  ratio payload/tar = %.2f (goal: <= 1.00)\n", p / t);
    fs::remove_all(work);
    return 0;
}
