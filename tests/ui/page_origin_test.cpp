#include <gtest/gtest.h>
#include "page_origin.h"

TEST(PageOrigin, OnlyADocumentOfTheConfiguredSiteCounts) {
    struct Case {
        LPCWSTR configured;
        LPCWSTR document;
        bool same;
    } cases[] = {
        {TEXT("https://www.velkan.example/verify?ch=kdrn"), TEXT("https://www.velkan.example/done.html#ok"), true},
        {TEXT("https://www.velkan.example/verify"), TEXT("HTTPS://WWW.Velkan.Example:443/x"), true},
        {TEXT("http://127.0.0.1:8080/a"), TEXT("http://127.0.0.1:8080/b"), true},
        {TEXT("http://127.0.0.1:8080/a"), TEXT("http://127.0.0.1:8081/a"), false},
        {TEXT("https://www.velkan.example/verify"), TEXT("http://www.velkan.example/verify"), false},
        {TEXT("https://www.velkan.example/verify"), TEXT("https://www.velkan.example.evil.test/verify"), false},
        // A user name in front of the host does not make another site the configured one.
        {TEXT("https://www.velkan.example/verify"), TEXT("https://www.velkan.example@evil.test/verify"), false},
        {TEXT("https://www.velkan.example/verify"), TEXT("about:blank"), false},
        {TEXT("https://www.velkan.example/verify"), TEXT("data:text/html,<div id=verifysuccess>"), false},
        {TEXT("https://www.velkan.example/verify"), TEXT("chrome-error://chromewebdata/"), false},
        // Each local file is a site of its own.
        {TEXT("file:///srv/pages/accept.html"), TEXT("file:///srv/pages/accept.html?step=2#top"), true},
        {TEXT("file:///srv/pages/accept.html"), TEXT("file:///srv/pages/elsewhere.html"), false},
        // No configured page: nothing is ever accepted.
        {TEXT(""), TEXT(""), false},
        {nullptr, TEXT("https://www.velkan.example/"), false},
    };
    int row = 0;
    for (const Case& c : cases) EXPECT_EQ(IsSameOrigin(c.configured, c.document), c.same) << "row " << row++;
}
