// An encoder that always fails.
#include "win32.h"

extern "C" __attribute__((visibility("default"))) int WINAPI velkan_encode(char*, int*, const char*, int, int, int) {
    return 2;
}
