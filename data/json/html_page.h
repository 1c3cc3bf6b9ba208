// A dataset as a plain HTML page (the bridge's status pages and the waiter's
// table list read in a browser).
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"

namespace zelto {

// A page listing every row of the dataset: head with Bootstrap 3.3.2, the
// title in an h1, a table with one header cell per field and one tbody per
// row, then the footer. Field names, values and the title are HTML-escaped;
// the footer is HTML the caller built and goes in as it is. The dataset is
// left after its last row.
std::string DataSetToHtmlPage(DataSet& dataset, std::string_view title, std::string_view footer = "");

// & < > " ' as character references: safe in text and in attribute values.
std::string HtmlEscape(std::string_view text);
// & < > only: enough for text between tags, and what the upload routes echo
// of their plain fields (their callers compare the echo with quotes kept).
std::string HtmlEscapeText(std::string_view text);

// The head every page of the service opens with (UTF-8, Bootstrap 3.3.2,
// the title escaped), then `extra_head` as it is, then "</head>".
std::string HtmlPageHead(std::string_view title, std::string_view extra_head = "");
// The scripts a Bootstrap page closes with, then "</body></html>".
std::string_view HtmlPageScriptsAndEnd();

}  // namespace zelto
