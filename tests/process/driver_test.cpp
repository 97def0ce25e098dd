// Driving windows from outside as a tester does: winhost lists the windows of another program,
// clicks, presses keys and types into it, and takes a screenshot of the machine's screen.
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "process_fixture.h"
#include "winhost/imaging.h"

namespace {

class DriverTest : public ProcessTest {
protected:
    void SetUp() override {
        setenv("WINHOST_DISPLAY", "headless", 1);
        ProcessTest::SetUp();
    }

    // Runs a winhost command; its exit code and standard output.
    static int Winhost(const std::string& args, std::string* output = nullptr) {
        std::string command = std::string("'") + WINHOST_TOOL + "' " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        if (output) *output = out;
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The line of `winhost windows` for the driven program's window, split at its tabs.
    static std::vector<std::string> DrivenWindowLine() {
        std::string out;
        Winhost("windows", &out);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream f(line);
            for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
            if (fields.size() == 6 && fields[2] == "DrivenWindow") return fields;
        }
        return {};
    }

    // Waits (bounded) until the program has reported `line`.
    bool Reported(const std::string& line) {
        for (int i = 0; i < 500; ++i) {
            // The program writes text-mode lines, ending in CR LF.
            for (auto& l : ReportLines(kReport))
                if (l == line + "\r") return true;
            Sleep(10);
        }
        return false;
    }

    const std::u16string kReport = u"C:\\Driven\\report.txt";
};

// A pixel of a PNG file as 0x00RRGGBB.
COLORREF PixelOf(const std::string& png, int x, int y) {
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ULONG_PTR token = 0;
    ImagingStartup(&token);
    HBITMAP bitmap = nullptr;
    COLORREF c = CLR_INVALID;
    if (ImagingDecodeMemory(bytes.data(), static_cast<DWORD>(bytes.size()), &bitmap, nullptr) == IMAGING_OK) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        COLORREF p = GetPixel(dc, x, y);
        c = RGB(GetBValue(p), GetGValue(p), GetRValue(p));  // COLORREF is 0x00BBGGRR
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    ImagingShutdown(token);
    return c;
}

TEST_F(DriverTest, AnotherProgramsWindowIsListedClickedTypedIntoShotAndClosed) {
    std::string program = Host(u"C:\\Driven\\driven.exe");
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    std::filesystem::copy_file(DRIVEN_PROGRAM, program);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Start(u"C:\\Driven\\driven.exe " + kReport, pi));

    std::vector<std::string> line;
    for (int i = 0; i < 500 && line.empty(); ++i) {
        line = DrivenWindowLine();
        if (line.empty()) Sleep(10);
    }
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line[1], std::to_string(pi.dwProcessId));
    EXPECT_EQ(line[3], "Driven 驱动");
    EXPECT_EQ(line[4], "50,50,350,250");
    EXPECT_EQ(line[5], "255");

    // The button's client area starts at (70,70) on the screen.
    EXPECT_EQ(Winhost("click 100 90"), 0);
    EXPECT_TRUE(Reported("click 30,20"));

    // Keys and text reach the EDIT, which has the focus.
    for (const char* key : {"a", "1", "Space", "b", "Backspace"}) EXPECT_EQ(Winhost(std::string("key ") + key), 0) << key;
    EXPECT_EQ(Winhost("type '中文'"), 0);
    EXPECT_TRUE(Reported("edit=a1 中文"));

    std::string shot = root_ + "/../shot.png";
    EXPECT_EQ(Winhost("shot '" + shot + "'"), 0);
    EXPECT_EQ(PixelOf(shot, 60, 200), 0xC81E28u);  // the window's background
    EXPECT_EQ(PixelOf(shot, 80, 80), 0x14A03Cu);   // the button
    EXPECT_EQ(PixelOf(shot, 10, 10), 0x1E4A6Eu);   // the desktop around it

    // Alt+F4 on the focused EDIT is a system key that closes its top-level window.
    EXPECT_EQ(Winhost("key Alt+F4"), 0);
    EXPECT_EQ(WaitEnd(pi.hProcess), WAIT_OBJECT_0);
    EXPECT_TRUE(Reported("close"));
    EXPECT_TRUE(DrivenWindowLine().empty());

    // Nothing to take a click or a key any more.
    EXPECT_NE(Winhost("click 100 90"), 0);
    EXPECT_NE(Winhost("key Enter"), 0);
    EXPECT_EQ(Winhost("key NoSuchKey"), 2);
}

}  // namespace
