// The system's web browser control as the license page uses it: the ActiveX host window class,
// IWebBrowser2, its events through a connection point, and the HTML document objects. The
// interfaces declare the methods the installer calls, in the order they have among the system's
// (the methods in between are not part of the layer).
#pragma once

#include "oleauto.h"

// ---- connection points ----
extern "C" const IID IID_IConnectionPointContainer;
extern "C" const IID IID_IConnectionPoint;

struct IConnectionPoint;
struct IEnumConnectionPoints;
struct IEnumConnections;
struct IConnectionPointContainer;

struct IConnectionPointContainer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

struct IConnectionPoint : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) = 0;
};

#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)

// ---- the browser ----
extern "C" const IID IID_IWebBrowser2;
// The browser's default outgoing interface: its events arrive through IDispatch::Invoke.
extern "C" const IID DIID_DWebBrowserEvents2;

// Events of DWebBrowserEvents2 the layer raises.
// DocumentComplete(IDispatch* browser, VARIANT* url): the top-level document has loaded.
#define DISPID_DOCUMENTCOMPLETE 259
// NavigateError(IDispatch* browser, VARIANT* url, VARIANT* frame, VARIANT* statusCode,
// VARIANT_BOOL* cancel): a navigation failed; statusCode holds the HTTP status (400 and above)
// or a negative network error.
#define DISPID_NAVIGATEERROR 271

struct IWebBrowser2 : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) = 0;
    // url is a string variant; the other arguments are taken empty.
    virtual HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                                                VARIANT* postData, VARIANT* headers) = 0;
};

// ---- the HTML document ----
extern "C" const IID IID_IHTMLDocument2;
extern "C" const IID IID_IHTMLDocument3;
extern "C" const IID IID_IHTMLElement;

struct IHTMLElement : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_id(BSTR* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_innerHTML(BSTR* html) = 0;
};

struct IHTMLDocument2 : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_body(IHTMLElement** body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR* url) = 0;
};

struct IHTMLDocument3 : public IDispatch {
    // S_OK with a null element when the document has none with that identifier.
    virtual HRESULT STDMETHODCALLTYPE getElementById(BSTR id, IHTMLElement** element) = 0;
};

// ---- the ActiveX host window ----
// The host window class: a child window whose text names what it hosts. A text that is an
// address creates the web browser control over it; "about:blank" opens no page and starts no
// engine until the first navigation elsewhere.
#define AX_HOST_CLASS_NAME TEXT("AtlAxWin90")
// Offered by a container to its control before dispatch: lParam is the MSG*; the control answers
// TRUE when it took the message.
#define WM_FORWARDMSG 0x037F

// Registers the host window class; TRUE when it is registered (also when it already was).
extern "C" BOOL WINAPI AtlAxWinInit(void);
// The hosted control of a host window (AddRef'd), or E_FAIL when the window hosts none.
extern "C" HRESULT WINAPI AtlAxGetControl(HWND host, IUnknown** control);
