// js.dll: encodes the sub-sales identifier for the client's config\subSalesID.txt.
//
// Encoding: the text "VK1:" followed by two upper-case hexadecimal digits per input byte, each
// byte first XORed with (0x5A + its index) & 0xFF. The client decodes by reversing both steps.
//
// int __stdcall velkan_encode(char* out, int* outLength, const char* in, int inLength,
//                             int version, int flags)
// version must be 1 and flags 0. On entry *outLength is the size of `out`; on success it holds
// the encoded length (the output is also NUL-terminated) and the result is 0. The result is 1 for
// bad arguments and 2 when the output would not fit, with nothing written.
#include "win32.h"

#ifdef _WIN32
#define JS_EXPORT __declspec(dllexport)
#else
#define JS_EXPORT __attribute__((visibility("default")))
#endif

extern "C" JS_EXPORT int WINAPI velkan_encode(char* out, int* outLength, const char* in,
                                                 int inLength, int version, int flags) {
    if (!out || !outLength || (!in && inLength) || inLength < 0 || version != 1 || flags != 0) return 1;
    static const char prefix[] = "VK1:";
    static const char hex[] = "0123456789ABCDEF";
    long long needed = 4 + 2LL * inLength;
    if (*outLength < 0 || needed + 1 > *outLength) return 2;
    int pos = 0;
    for (int i = 0; i < 4; ++i) out[pos++] = prefix[i];
    for (int i = 0; i < inLength; ++i) {
        unsigned char b = static_cast<unsigned char>(in[i]) ^ static_cast<unsigned char>((0x5A + i) & 0xFF);
        out[pos++] = hex[b >> 4];
        out[pos++] = hex[b & 0x0F];
    }
    out[pos] = '\0';
    *outLength = pos;
    return 0;
}
