#pragma once
// A syntax check of CSS selector lists, so that a bad selector in the user's
// translator file is named at start rather than found missing on a page.
// It follows the selector grammar the browser accepts for querySelector;
// what a pseudo-class's argument means is left to the browser.

#include <QString>

namespace web {

// Empty when `selector` parses; otherwise what is wrong, in Chinese.
QString CssSelectorProblem(const QString& selector);

}  // namespace web
