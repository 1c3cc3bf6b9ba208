// A dataset as a plain HTML page (the bridge's status pages and the waiter's
// table list read in a browser).
#pragma once

#include <string>
#include <string_view>

#include "data/dataset.h"

namespace zelto {

// A page listing every row of the dataset: head with Bootstrap 3.3.2, the
// title in an h1, a table with one header cell per field and one tbody per
// row, then the footer. Field names, values and the title are HTML-escaped;
// the footer is HTML the caller built and goes in as it is. The dataset is
// left after its last row.
std::string DataSetToHtmlPage(DataSet& dataset, std::string_view title, std::string_view footer = "");

// & < > " ' as character references.
std::string HtmlEscape(std::string_view text);

}  // namespace zelto
