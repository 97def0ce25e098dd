#include <gtest/gtest.h>
#include "win32.h"

TEST(OleAuto, BstrKeepsItsLengthAndEmbeddedNuls) {
    const WCHAR text[] = {TEXT('a'), 0, TEXT('b')};
    BSTR value = SysAllocStringLen(text, 3);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(SysStringLen(value), 3u);
    EXPECT_EQ(value[1], 0);
    EXPECT_EQ(value[3], 0);  // terminated after its length
    SysFreeString(value);
    BSTR chinese = SysAllocString(TEXT("许可协议"));
    EXPECT_EQ(SysStringLen(chinese), 4u);
    SysFreeString(chinese);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

namespace {

struct Counted : IUnknown {
    int refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

}  // namespace

TEST(OleAuto, VariantClearFreesWhatTheVariantOwns) {
    VARIANT text;
    VariantInit(&text);
    EXPECT_EQ(text.vt, VT_EMPTY);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(TEXT("about:blank"));
    EXPECT_EQ(VariantClear(&text), S_OK);
    EXPECT_EQ(text.vt, VT_EMPTY);

    Counted object;
    object.AddRef();
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_UNKNOWN;
    held.punkVal = &object;
    VariantClear(&held);
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}
