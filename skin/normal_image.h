// CNormalImage: a picture on a white face painted keyed, so its transparent parts show the page.
#pragma once

#include "skin_control.h"

class CNormalImage : public CSkinControlImpl<CNormalImage> {
public:
    CNormalImage() = default;
    ~CNormalImage() override;

    HWND Create(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT id, int pngId);

    BEGIN_MSG_MAP(CNormalImage)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    PAINTSTRUCT m_ps{};
    HDC m_hFaceDC = nullptr;
    HBITMAP m_hFaceBitmap = nullptr;
    int m_nPngId = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
