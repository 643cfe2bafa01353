/*
 * Holds the style sheet that html_document.cpp loads into the engine as its master sheet, beneath
 * the styles of the page itself. It is plain CSS in a raw string, read when the first page is made
 * and shared by the pages after it.
 */
#include "platform/ui/html_default_style.h"

namespace platform {

// Elements not named here keep the CSS initial values, so a span stays inline. Margins in em
// follow the element's own font size: inside text of 16 pixels an h2 is 24 pixels high with
// margins of 0.83 * 24, about 20. Among rules of equal weight the later one wins, while "ul ul"
// outweighs "ul" and gives nested lists their circles.
const char* const kDefaultStyleSheet = R"css(
html { display: block; }
head, style, script, title, meta, link, base, noscript, template, param { display: none; }
body { display: block; margin: 8px; }

address, article, aside, blockquote, center, dd, details, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, header, hgroup, hr, main, menu, nav, ol, p, pre, section,
summary, ul, h1, h2, h3, h4, h5, h6 { display: block; }

p, dl, blockquote, figure, pre, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small, sub, sup { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
pre { white-space: pre; }
center { text-align: center; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
br { display: block; }
hr { border-style: solid; border-width: 1px; border-color: #a0a0a0; margin-top: 0.5em;
     margin-bottom: 0.5em; }

ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
li { display: list-item; }

table { display: table; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
)css";

}  // namespace platform
