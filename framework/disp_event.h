// IDispEventImpl: a window class's sink for the events of a hosted control (control id nID),
// raised through IDispatch::Invoke. T lists what it handles with BEGIN_SINK_MAP / SINK_ENTRY /
// END_SINK_MAP; each handler takes the event's arguments as they come (last first). The sink is
// part of its window object: it is not counted and lives as long as the window does.
#pragma once

#include "win32.h"

namespace fw {

template <class T>
struct SinkEntry {
    UINT controlId;
    DISPID dispid;
    void (T::*handler)(DISPPARAMS* params);
};

template <UINT nID, class T, const IID* piid = &DIID_DWebBrowserEvents2>
class IDispEventImpl : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, *piid)) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        for (const SinkEntry<T>* e = T::GetSinkMap(); e->handler; ++e) {
            if (e->controlId != nID || e->dispid != dispid) continue;
            (static_cast<T*>(this)->*(e->handler))(params);
            return S_OK;
        }
        return S_OK;
    }

    // Connects the sink to the control's event connection point.
    HRESULT DispEventAdvise(IUnknown* control) {
        if (!control) return E_POINTER;
        IConnectionPointContainer* container = nullptr;
        HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (FAILED(hr)) return hr;
        hr = container->FindConnectionPoint(*piid, &m_pPoint);
        container->Release();
        if (FAILED(hr)) return hr;
        hr = m_pPoint->Advise(static_cast<IDispatch*>(this), &m_dwCookie);
        if (FAILED(hr)) {
            m_pPoint->Release();
            m_pPoint = nullptr;
        }
        return hr;
    }
    HRESULT DispEventUnadvise() {
        if (!m_pPoint) return S_FALSE;
        HRESULT hr = m_pPoint->Unadvise(m_dwCookie);
        m_pPoint->Release();
        m_pPoint = nullptr;
        return hr;
    }

private:
    IConnectionPoint* m_pPoint = nullptr;
    DWORD m_dwCookie = 0;
};

}  // namespace fw

#define BEGIN_SINK_MAP(theClass)                                     \
    static const ::fw::SinkEntry<theClass>* GetSinkMap() {           \
        using SinkClass = theClass;                                  \
        static const ::fw::SinkEntry<theClass> theMap[] = {
#define SINK_ENTRY(id, dispid, func) {static_cast<UINT>(id), static_cast<DISPID>(dispid), &SinkClass::func},
#define END_SINK_MAP() \
    {0, 0, nullptr}    \
    }                  \
    ;                  \
    return theMap;     \
    }
