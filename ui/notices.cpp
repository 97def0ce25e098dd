#include "notices.h"

#include "common_dlg.h"
#include "install_result.h"

void ShowAlreadyRunningNotice() {
    ShowCommonBox(TEXT("Velkan安装程序已经在运行\n只能运行一个"), CCommonDlg::kNotice, ::GetActiveWindow());
}

void ShowInstallFailedNotice(HWND owner) {
    constexpr int kHeadingLength = 16;
    WCHAR text[kHeadingLength + 512] = TEXT("Velkan安装未能完成：\n");
    int heading = ::lstrlenW(text);
    DescribeInstallFailures(text + heading, static_cast<int>(sizeof text / sizeof text[0]) - heading);
    ShowCommonBox(text, CCommonDlg::kNotice, owner);
}
