// A whole run of the install worker on the test payload.
#include <cstring>
#include "install_session.h"
#include "install_worker.h"
#include "test_manifest.h"

namespace {

class WorkerTest : public EngineTest {};

TEST_F(WorkerTest, RunsEveryStepAndSignalsTheEnd) {
    std::strcpy(InstallSession::installPath, "C:\\Games\\velkan_test\\  ");
    InstallSession::autoRun = false;
    ASSERT_TRUE(StartInstallWorker(1));
    for (int i = 0; i < 100 && !InstallSession::installDone.load(std::memory_order_acquire); ++i) Sleep(100);
    ASSERT_TRUE(InstallSession::installDone.load());
    EXPECT_STREQ(InstallSession::installPath, "C:\\Games\\velkan_test");
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_test\\sub\\dir\\two.bin")).size(), 70000u);
    EXPECT_EQ(ReadHostFile(Host(u"C:\\Games\\velkan_test\\uninstall.dat")).size(), 832u);
    std::string log = InstallLog();
    // The record's folder keeps the separator the path ended with.
    EXPECT_EQ(log.rfind("C:\\Games\\velkan_test\\\\uninstall.dat\r\ncreate file succeed\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("value data: C:\\Games\\velkan_test\r\nlen :20\r\n"), std::string::npos) << log;
    EXPECT_EQ(RegistryValue(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", u"velkan"), "<missing>");
}

}  // namespace
