// Resource ids of the installer.
#define IDR_MANIFEST 1
#define IDI_VELKAN 128
#define IDD_FIRST_PAGE 129
#define IDR_VERSION_COLLECT 3001
