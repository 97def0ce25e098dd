// The document objects of the web browser control: a document and its elements, each bound to
// the document that was current when it was taken. Once the page has moved on to another
// document, their questions fail instead of answering for the new one.
#pragma once

#include <memory>
#include <string>
#include "browser_engine.h"
#include "win32.h"

namespace winhost::webbrowser {

// A new document object (refcount 1) over the engine's current document, or null when none has
// been created yet.
IDispatch* CreateHtmlDocument(const std::shared_ptr<BrowserEngine>& engine);

// A script string literal for any text (JSON's quoting is valid JavaScript).
std::string ScriptString(const std::string& text);

}  // namespace winhost::webbrowser
