#pragma once

// The rows of a large formatted file: turned into text by the threads, chunk
// by chunk, and written in order by the calling thread.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "parallel/parallel_for.h"
#include "textio/record_buffer.h"
#include "textio/units.h"

namespace varod {

// Rows first..last of the file on unit: format_rows(r0, r1, records) appends
// the records of rows r0..r1 to records, on whichever thread runs it; the
// calling thread writes the chunks of rows_per_chunk rows in order, eight
// chunks per thread at a time, so that the text held at once stays small.
template <class FormatRows>
void write_rows_in_parallel(textio::units& io, int unit, int first, int last, int rows_per_chunk,
                            FormatRows&& format_rows) {
  if (last < first) return;
  const int chunks = (last - first) / rows_per_chunk + 1;
  const int per_block = std::min(chunks, 8 * worker_count());
  std::vector<textio::record_buffer> buffers(static_cast<std::size_t>(per_block));
  auto buffer_of = [&](int c) -> textio::record_buffer& {
    return buffers[static_cast<std::size_t>(c % per_block)];
  };
  parallel_for_in_blocks(
      0, chunks - 1, per_block,
      [&](int c, int) {
        textio::record_buffer& records = buffer_of(c);
        records.clear();
        const int r0 = first + c * rows_per_chunk;
        format_rows(r0, std::min(last, r0 + rows_per_chunk - 1), records);
      },
      [&](int c0, int c1) {
        for (int c = c0; c <= c1; ++c) io.write_records(unit, buffer_of(c));
      });
}

}  // namespace varod
