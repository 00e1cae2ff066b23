// One HTML table from the lines of a ";"-delimited text file (the task
// server's log): a caption with an anchor and a link back to the top of the
// page, seven header cells, and one row per selected line.
//
// Every text taken from the file, the filter and the page name is written
// with "&", "<", ">" and '"' as character references, so a log line cannot
// break or script the page. The bytes written are the system's Windows-1252
// text: the page that holds the table must declare HTML_PAGE_CHARSET.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

inline constexpr std::string_view HTML_PAGE_CHARSET = "windows-1252";

// `text` with &, <, > and " written as &amp; &lt; &gt; &quot;.
std::string html_escape(std::string_view text);
// The same, appended to `out`.
void html_escape_append(std::string_view text, std::string& out);

// Opens `in_file` on `in_unit` (closed again before returning) and writes a
// table of its lines that contain `filter` ("*": every line) to the text
// unit `out_unit`, which stays open. With `count_only` nothing is written.
// Returns the number of selected lines, 0 after a failure.
int32_t HTML_TABLE_WRITE(std::string_view page_name, int32_t in_unit, std::string_view in_file,
                         int32_t out_unit, std::string_view filter, bool count_only = false);

}  // namespace qx
