// Advice to the operating system about large blocks of memory.
#pragma once
#include <cstddef>

namespace qx {

// Asks that the whole pages inside [p, p + bytes) be backed by large pages
// where the system offers them, so that a large table is faulted in a few
// steps rather than page by page. Only advice: nothing changes when the
// system declines.
void memory_advise_large_pages(void* p, size_t bytes);

}  // namespace qx
