// The picture decoder on Windows: the Windows Imaging Component decodes and converts to 32-bit BGRA
// (pictures that can be transparent) or 24-bit BGR, then turned into a bottom-up DIB section.
#include "picture_decoder.h"

#include <wincodec.h>
#include <cstring>
#include <vector>

namespace {

template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Whether the frame's pixels can be transparent: an alpha channel, or a palette with alpha.
bool FrameHasAlpha(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format;
    if (FAILED(frame->GetPixelFormat(&format))) return false;
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo2> formatInfo;
    BOOL transparent = FALSE;
    if (SUCCEEDED(factory->CreateComponentInfo(format, &info)) &&
        SUCCEEDED(info->QueryInterface(IID_IWICPixelFormatInfo2, reinterpret_cast<void**>(&formatInfo))))
        formatInfo->SupportsTransparency(&transparent);
    if (!transparent) return false;
    ComPtr<IWICPalette> palette;
    if (SUCCEEDED(factory->CreatePalette(&palette)) && SUCCEEDED(frame->CopyPalette(palette.p))) {
        BOOL paletteAlpha = FALSE;
        palette->HasAlpha(&paletteAlpha);
        return paletteAlpha != FALSE;
    }
    return true;
}

bool Decode(const void* data, DWORD size, HBITMAP* bitmap, bool* hasAlpha) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || !width || !height) return false;
    bool alpha = FrameHasAlpha(factory.p, frame.p);
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return false;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = static_cast<LONG>(width);
    bmi.bmiHeader.biHeight = static_cast<LONG>(height);  // bottom-up, as the layer's decoder makes them
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = alpha ? 32 : 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) return false;
    // The whole picture at once (converters of packed palette formats copy only whole pictures),
    // top row first, then the rows in the DIB's order.
    const UINT stride = ((width * bmi.bmiHeader.biBitCount + 31) / 32) * 4;
    std::vector<BYTE> topDown(static_cast<size_t>(stride) * height);
    if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(topDown.size()), topDown.data()))) {
        DeleteObject(section);
        return false;
    }
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(height - 1 - y) * stride,
                    topDown.data() + static_cast<size_t>(y) * stride, stride);
    }
    *bitmap = section;
    *hasAlpha = alpha;
    return true;
}

}  // namespace

// WIC needs no start of its own; the token only pairs the calls.
bool StartPictureDecoder(ULONG_PTR* token) {
    *token = 1;
    return true;
}

void StopPictureDecoder(ULONG_PTR) {}

bool DecodePicture(const void* data, DWORD size, HBITMAP* bitmap, bool* hasAlpha) {
    *bitmap = nullptr;
    *hasAlpha = false;
    if (!data || !size) return false;
    // The calling thread may not have COM yet (the custom-install page runs on a thread of its own).
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = Decode(data, size, bitmap, hasAlpha);
    if (SUCCEEDED(com)) CoUninitialize();
    return ok;
}
