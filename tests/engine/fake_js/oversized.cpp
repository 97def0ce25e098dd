// An encoder that claims more output than the buffer it was given.
#include "win32.h"

extern "C" __attribute__((visibility("default"))) int WINAPI velkan_encode(char* out, int* outLength, const char*, int,
                                                                           int, int) {
    out[0] = 'X';
    *outLength = 100000;
    return 0;
}
