/*
 * Holds one pointer to the current resource table, which its owner must keep alive while it is
 * installed.
 */
#include "platform/portable/resources/resource_table.h"

namespace portable {

namespace {
const ResourceTable emptyTable{};
const ResourceTable* installedTable = nullptr;
}  // namespace

const ResourceTable& resourceTable() { return installedTable ? *installedTable : emptyTable; }
void installResourceTable(const ResourceTable* table) { installedTable = table; }

}  // namespace portable
