// CAlphaImage: a picture with true per-pixel alpha over the piece of the page background (picture
// 201) that lies under the control, or over flat grey when the control is named "237237237".
// Display only: mouse input falls through to the page unless the creator adds SS_NOTIFY.
#pragma once

#include "image.h"
#include "skin_control.h"

class CAlphaImage : public CSkinControlImpl<CAlphaImage> {
public:
    CAlphaImage() = default;
    ~CAlphaImage() override;

    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId);

    BEGIN_MSG_MAP(CAlphaImage)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    CImage m_image;
    CImage m_bkImage;
    PAINTSTRUCT m_ps{};
    HDC m_hFaceDC = nullptr;
    HBITMAP m_hFaceBitmap = nullptr;
    int m_nPngId = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bFlat = 0;

private:
    void BuildFace();
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
