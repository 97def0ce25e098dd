// JPEG decoding with libjpeg-turbo into 24-bit pixels.
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include "image_decoders.h"

namespace winhost::gdi {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

}  // namespace

HBITMAP DecodeJpeg(const unsigned char* data, size_t size, DWORD* flags) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    HBITMAP volatile bitmap = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;  // Windows byte order straight from the decoder
    jpeg_start_decompress(&info);
    bitmap = CreateDecodeTarget(static_cast<int>(info.output_width), static_cast<int>(info.output_height), 24);
    if (!bitmap) longjmp(errors.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = TargetRow(bitmap, static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *flags = 0;
    return bitmap;
}

}  // namespace winhost::gdi
