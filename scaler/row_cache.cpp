// raszoom's RowCache: finished destination rows wait in the list of RowNodes
// until it is full, then leave in writes of up to rowsPerWrite rows.
#include "scaler/scale_engine.h"

#include <algorithm>

#include "common/tool_driver.h"
#include "scaler/messages.h"
#include "scaler/scaler.h"

void storeDestRow() {
  ScaleJob& job = scaleJob;
  if (job.currentNode == nullptr) flushRowCache();
  // A row may be longer than copyBytes' 16-bit count (65535 colour pixels).
  std::copy_n(job.destRow.data(), job.outRowBytes, job.currentNode->row.get());
  job.currentNode = job.currentNode->next;
}

void flushRowCache() {
  ScaleJob& job = scaleJob;
  RowNode* node = job.firstNode;
  while (node != job.currentNode) {
    checkUserBreak();
    std::uint32_t rows = 0;
    std::uint8_t* block = job.writeBlock.data();
    for (; rows < job.rowsPerWrite && node != job.currentNode; ++rows, node = node->next) {
      std::copy_n(node->row.get(), job.outRowBytes, block + std::size_t{rows} * job.outRowBytes);
    }
    const int status = dos::writeFile(job.dest.handle, block, std::size_t{rows} * job.outRowBytes);
    if (status != dos::kSuccess) fatalError(std::string(msg::writingOutput) + causeOf(status));
  }
  job.currentNode = job.firstNode;
}
