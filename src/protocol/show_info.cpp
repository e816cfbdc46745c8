/*
 * Reports two limits as MESSAGE lines: the thread maximum is asked for on each call, the table's
 * is a compile-time constant.
 */
#include "protocol/show_info.h"

#include "core/output.h"
#include "protocol/table_size.h"
#include "think/helper_threads.h"

namespace kestrelon {

int maxThreadCount() {
    return maxSearchThreads();
}

void showInfoCommand() {
    writeLine("MESSAGE INFO MAX_THREAD_NUM %d\n", maxThreadCount());
    writeLine("MESSAGE INFO MAX_HASH_SIZE %d\n", MAX_TABLE_LOG2_KIB);
}

} // namespace kestrelon
