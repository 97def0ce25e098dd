// The web browser control: IWebBrowser2 over the browser engine, with DWebBrowserEvents2 raised
// to the sinks advised on its connection point. Events of the engine come in on its threads and
// are raised on the thread of the host window, through messages posted to that window.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include "browser_engine.h"
#include "win32.h"

namespace winhost::webbrowser {

// Posted to the host window: a frame is waiting, or events are waiting.
constexpr UINT kFrameMessage = WM_USER + 1;
constexpr UINT kEventMessage = WM_USER + 2;

class WebBrowser : public IWebBrowser2, public IConnectionPointContainer, private EngineListener {
public:
    WebBrowser(HWND host, int width, int height);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: the control is called through IWebBrowser2 only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    // IWebBrowser2
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override;
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override;
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                                        VARIANT* headers) override;
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // Called by the host window on its thread.
    void RaiseWaitingEvents();
    std::optional<std::string> TakeFrame();
    void Input(const devtools::Json& mouse);
    void KeyInput(const devtools::Json& key);
    void TextInput(const std::string& text);
    // The host window is going: the engine ends now, whoever still holds the object.
    void Close();
    // Whether a browser process was ever started (tests of builds that configure no page).
    bool EngineStarted() const;

private:
    class EventPoint;
    struct Event {
        DISPID id;
        std::string url;
        int status;
    };

    void OnFrame() override;
    void OnDocumentComplete(const std::string& url) override;
    void OnNavigateError(const std::string& url, int status) override;
    void Queue(Event event);
    void Raise(const Event& event);

    virtual ~WebBrowser();

    std::atomic<ULONG> m_refs{1};
    HWND m_host;
    int m_width;
    int m_height;
    std::shared_ptr<BrowserEngine> m_engine;
    std::unique_ptr<EventPoint> m_point;
    std::map<DWORD, IDispatch*> m_sinks;
    DWORD m_nextCookie = 1;
    std::mutex m_lock;
    std::deque<Event> m_events;
    std::atomic<bool> m_framePosted{false};
};

}  // namespace winhost::webbrowser
